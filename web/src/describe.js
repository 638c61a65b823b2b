// Words for what the picture and the output show: the text alternative of
// the picture, the verdict line, and the note on a "Yes" without a point.

import { YES_WITHOUT_POINT } from "./geometry.js";

// A text of the person's quoted in a message, shortened where it is long
// (a field may hold a million digits), with its length then said.
const QUOTE_LIMIT = 40;

export function quoted(text) {
  if (text.length <= QUOTE_LIMIT) return `"${text}"`;
  return `"${text.slice(0, 24)}…${text.slice(-8)}" (${text.length} characters)`;
}

function at(p) {
  return `(${p.x}, ${p.y})`;
}

export function verdictText(answer, exitCode) {
  switch (answer.kind) {
    case "no":
      return "No: the segments do not meet.";
    case "yes":
      return "Yes, with no crossing point: the note by the picture says why.";
    case "crossing":
      return `Yes: they cross at ${answer.xText},${answer.yText}.`;
    case "error":
      // Spelt as the program spells it.
      return `Runtime error ${answer.number} at ${answer.location}.`;
    default:
      return `The program ended with exit code ${exitCode}.`;
  }
}

// The note under the picture, or "" when there is nothing to explain.
export function noteText(answer, shape) {
  return answer.kind === "yes" ? (YES_WITHOUT_POINT[shape] ?? "") : "";
}

function gridText(view) {
  const { x, y } = view.ticks;
  const range = (ticks) => (ticks.length ? `from ${ticks[0]} to ${ticks.at(-1)}` : "none");
  return `Grid lines ${view.step} apart: x ${range(x)}, y ${range(y)}.`;
}

// The text alternative of the picture, with where its grid lies when
// `view` is given.
export function pictureText(points, answer, view = null) {
  const [a, b, c, d] = points;
  const segments = `Segment AB from ${at(a)} to ${at(b)}; segment CD from ${at(c)} to ${at(d)}.`;
  const grid = view ? ` ${gridText(view)}` : "";
  if (answer.kind === "crossing")
    return `${segments} A mark at ${answer.xText},${answer.yText} where they cross.${grid}`;
  return `${segments}${grid}`;
}
