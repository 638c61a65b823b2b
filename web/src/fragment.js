// The URL fragment holds the case on the page, so that a link shares it:
// "#points=0,0,2,2,0,2,2,0" for the eight fields, "#raw=BYTES" for the exact
// standard input, its bytes percent-encoded as they are, CR bytes included
// (an older link's "&crlf=1" sends its LF line ends as CR LF).

import { CR_MARK, fieldProblem, parseField, stdinText, textFromStdin } from "./input.js";

const FIELD_NAMES = ["A x", "A y", "B x", "B y", "C x", "C y", "D x", "D y"];

// The longest URL that the browsers in use open (Chromium's bound).
export const LINK_LIMIT = 2097152;

// Why the fields' texts make no case, in words, or null when they make one.
export function fieldsProblem(texts) {
  const problems = texts.flatMap((text, i) => {
    const problem = fieldProblem(text);
    return problem ? [`${FIELD_NAMES[i]}, "${text}", ${problem}`] : [];
  });
  return problems.length ? `${problems.join("; ")}.` : null;
}

function pointsCase(list) {
  const texts = list.split(",");
  if (texts.length !== 8) {
    return {
      mode: "points",
      texts: [...texts, ...Array(8).fill("")].slice(0, 8),
      problem: `The link holds ${texts.length} value${texts.length === 1 ? "" : "s"}; a case has 8 (x and y of A, B, C and D).`,
    };
  }
  const problem = fieldsProblem(texts);
  if (problem) return { mode: "points", texts, problem: `The link's ${problem}` };
  return { mode: "points", values: texts.map(parseField) };
}

// { mode: "points", values } or { mode: "raw", text, lineEnd }; a link that
// names a case the page can't take gives { mode: "points", texts, problem }
// (or a raw case with its `problem`) with the words that say why; null for
// a fragment that names nothing.
export function parseFragment(hash) {
  const body = hash.replace(/^#/, "");
  if (body === "") return null;
  const params = new URLSearchParams(body);
  if (params.has("raw")) {
    const raw = params.get("raw");
    const input = params.get("crlf") === "1" ? raw.replace(/\n/g, "\r\n") : raw;
    const shown = { mode: "raw", ...textFromStdin(input) };
    // The text area's mark for a CR byte can't also stand for itself.
    if (input.includes(CR_MARK))
      return {
        ...shown,
        problem: `The link's input holds the character ${CR_MARK} (bytes E2 90 8D), which the text area uses for a CR byte: the page can't show that input exactly.`,
      };
    return shown;
  }
  const points = params.get("points");
  if (points !== null) return pointsCase(points);
  return {
    mode: "points",
    texts: Array(8).fill(""),
    problem: `The link names no case: it takes #points= and eight numbers, or #raw= and the standard input.`,
  };
}

// Written by hand rather than by URLSearchParams, which would encode the
// commas of the points and make a shared link hard to read. Fields that make
// no case are written as they are, so that the link shows the same problem.
export function fragmentOf(state) {
  if (state.mode === "raw")
    return `#raw=${encodeURIComponent(stdinText(state.text, state.lineEnd))}`;
  if (state.texts) return `#points=${state.texts.map(encodeURIComponent).join(",")}`;
  return `#points=${state.values.join(",")}`;
}
