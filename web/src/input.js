// The program's standard input: built from the eight fields or from the text
// the user typed; the points for the picture from the values the program
// read (read-case.js).

import { POINT_NAMES } from "./fields.js";

const encoder = new TextEncoder();

// The two statements' lines and the empty third line that the program
// reads and ignores.
export function inputFromValues(values) {
  const first = values.slice(0, 4).join(" ");
  const second = values.slice(4, 8).join(" ");
  return encoder.encode(`${first}\n${second}\n\n`);
}

// A text area holds LF line ends only: each of them is sent as the chosen
// line end, and each CR mark (a character of its own) as one CR byte, so
// that CR-only and mixed line ends can be entered and shown.
export const CR_MARK = "\u240D";
export const LINE_ENDS = { lf: "\n", crlf: "\r\n", cr: "\r" };

export function stdinText(text, lineEnd = "lf") {
  return text.replace(/\n/g, LINE_ENDS[lineEnd]).replaceAll(CR_MARK, "\r");
}

export function inputFromText(text, lineEnd = "lf") {
  return encoder.encode(stdinText(text, lineEnd));
}

// The text area's text and line-end choice for the standard input `input`
// (a string, which inputFromText gives back exactly): line ends of one kind
// become the choice, `preferred` where there is none; mixed ones are shown
// as LF with each CR byte as a CR mark.
export function textFromStdin(input, preferred = "lf") {
  const kinds = new Set(Array.from(input.matchAll(/\r\n|\r|\n/g), ([end]) => end));
  const [only] = kinds;
  const lineEnd =
    kinds.size === 0
      ? preferred
      : kinds.size === 1
        ? Object.keys(LINE_ENDS).find((k) => LINE_ENDS[k] === only)
        : "lf";
  const text =
    kinds.size <= 1 ? input.replaceAll(LINE_ENDS[lineEnd], "\n") : input.replace(/\r/g, CR_MARK);
  return { text, lineEnd };
}

// The bytes with the values at `indexes` (of the eight) rewritten in
// decimal, everything else kept, at the places of their tokens as the
// program read them (readCase's `tokens`); null where one of them has no
// token to rewrite (the end of the input gave it).
export function rewriteValues(bytes, tokens, changes) {
  if (changes.some(([index]) => tokens[index] === null)) return null;
  let result = bytes;
  const fromLast = [...changes].sort(([a], [b]) => tokens[b].start - tokens[a].start);
  for (const [index, value] of fromLast) {
    const { start, end } = tokens[index];
    const token = encoder.encode(String(value));
    const next = new Uint8Array(result.length - (end - start) + token.length);
    next.set(result.subarray(0, start));
    next.set(token, start);
    next.set(result.subarray(end), start + token.length);
    result = next;
  }
  return result;
}

// [{ name: "A", x, y }, ...] from the eight values in input order.
export function pointsFromValues(values) {
  return POINT_NAMES.map((name, i) => ({
    name,
    x: values[2 * i],
    y: values[2 * i + 1],
  }));
}
