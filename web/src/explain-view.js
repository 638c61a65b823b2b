// The explanation's text: the figures the program's classifier decided on
// (explain.js), each a term and its value in a definition list, so that a
// screen reader reads them as pairs. Nothing here decides or computes.

const TEST_LINES = [
  "A on the line through C and D",
  "B on the line through C and D",
  "C on the line through A and B",
  "D on the line through A and B",
];

const RULE_TEXT = {
  crossing: "the crossing: both parameters lie from 0 to 1",
  "one line": "one line: an end point lies on the other segment's line",
  "point segment": "a point segment: its two end points coincide, so the test holds",
  none: "none: no common point",
};

// [term, value] pairs for `explained`.
export function explanationTerms(explained) {
  const terms = [
    ["Rule that decided", RULE_TEXT[explained.rule]],
    ["Denominator (the cross product of the two directions)", String(explained.denominator)],
  ];
  if (explained.paramT !== null) {
    terms.push(
      ["Numerator of t (along AB)", String(explained.numeratorT)],
      ["Numerator of u (along CD)", String(explained.numeratorU)],
      ["t, the double the tests and the point use", String(explained.paramT)],
      ["u, the double of the range test", String(explained.paramU)],
    );
  } else {
    explained.lineTests.forEach(([left, right], i) => {
      const verdict = left === right ? "equal: holds" : "differ";
      terms.push([
        `Collinearity test ${i + 1}: ${TEST_LINES[i]}`,
        `${left} and ${right}, ${verdict}`,
      ]);
    });
  }
  return terms;
}

// Shows `explained` in `elements` ({ list, missing }), or, for null, says
// that the program classified nothing.
export function showExplanation(elements, explained, missingText) {
  elements.list.replaceChildren();
  elements.missing.hidden = explained !== null;
  elements.missing.textContent = explained === null ? missingText : "";
  if (explained === null) return;
  for (const [term, value] of explanationTerms(explained)) {
    const dt = document.createElement("dt");
    dt.textContent = term;
    const dd = document.createElement("dd");
    dd.textContent = value;
    elements.list.append(dt, dd);
  }
}
