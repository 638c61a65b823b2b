// The program's standard input: built from the eight fields or from the text
// the user typed, and read back into the four end points for the picture.

export const INT32_MIN = -2147483648;
export const INT32_MAX = 2147483647;
export const POINT_NAMES = ["A", "B", "C", "D"];

const encoder = new TextEncoder();

// A field's text as a 32-bit integer, or null when it is not one.
export function parseField(text) {
  const trimmed = String(text).trim();
  if (!/^[+-]?\d+$/.test(trimmed)) return null;
  // "-0" is the integer 0, not the double -0.
  const value = Number(trimmed) + 0;
  return value >= INT32_MIN && value <= INT32_MAX ? value : null;
}

// The two statements' lines and the empty third line that the program
// reads and ignores.
export function inputFromValues(values) {
  const first = values.slice(0, 4).join(" ");
  const second = values.slice(4, 8).join(" ");
  return encoder.encode(`${first}\n${second}\n\n`);
}

// Why a field's text is no 32-bit integer, in words, or null when it is one.
export function fieldProblem(text) {
  const trimmed = String(text).trim();
  if (trimmed === "") return "is empty";
  if (/^[+-]?(?:\$|0?[xX])[0-9a-fA-F]+$/.test(trimmed))
    return "is hexadecimal; the fields take decimal integers (the exact standard input takes hexadecimal)";
  if (!/^[+-]?\d+$/.test(trimmed)) return "is not an integer";
  if (parseField(trimmed) === null)
    return "is out of range: integers go from -2147483648 to 2147483647";
  return null;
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

const LF = 10;
const END_OF_INPUT = 26;
const TOKEN_LIMIT = 32;
const DECIMAL = /^[+-]?\d+$/;
const HEXADECIMAL = /^([+-]?)(?:\$|0?[xX])([0-9a-fA-F]+)$/;

function tokenValue(token) {
  if (DECIMAL.test(token)) {
    const value = Number(token) + 0;
    return value >= INT32_MIN && value <= INT32_MAX ? value : null;
  }
  const hex = HEXADECIMAL.exec(token);
  if (!hex) return null;
  // Hexadecimal reaches every 32-bit pattern; a minus sign negates it.
  const digits = parseInt(hex[2], 16);
  if (digits > 0xffffffff) return null;
  const pattern = digits | 0;
  return hex[1] === "-" ? -pattern | 0 : pattern;
}

// Reads one statement: four integers (blanks, line ends included, are
// skipped between them; the end of the input gives 0), then discards the
// rest of the line. Returns each value with where its token lies (start and
// end, null for a value the end of the input gave) and where the next
// statement starts, or null for a token that is not an integer. A token is
// measured before it is decoded: it may be megabytes long.
function readStatement(bytes, start) {
  const values = [];
  let at = start;
  while (values.length < 4) {
    while (at < bytes.length && bytes[at] <= 32) at++;
    let end = at;
    while (end < bytes.length && bytes[end] > 32) end++;
    if (at === end) {
      values.push({ value: 0, start: null, end: null });
      continue;
    }
    if (end - at > TOKEN_LIMIT) return null;
    const value = tokenValue(String.fromCharCode(...bytes.subarray(at, end)));
    if (value === null) return null;
    values.push({ value, start: at, end });
    at = end;
  }
  while (at < bytes.length && bytes[at] !== LF) at++;
  return { values, next: at + 1 };
}

// The eight values as read, with their tokens' places, or null.
function readValues(bytes) {
  const stop = bytes.indexOf(END_OF_INPUT);
  const data = stop < 0 ? bytes : bytes.subarray(0, stop);
  const first = readStatement(data, 0);
  const second = first && readStatement(data, Math.min(first.next, data.length));
  return second ? [...first.values, ...second.values] : null;
}

// The eight values the program reads from these bytes, for drawing them, or
// null where a token is malformed (the program then answers with an error).
export function valuesFromInput(bytes) {
  return readValues(bytes)?.map((read) => read.value) ?? null;
}

// The bytes with the values at `indexes` (of the eight) rewritten in
// decimal, everything else kept; null where one of them has no token to
// rewrite (the end of the input gave it) or the input is malformed.
export function rewriteValues(bytes, changes) {
  const read = readValues(bytes);
  if (!read || changes.some(([index]) => read[index].start === null)) return null;
  let result = bytes;
  const fromLast = [...changes].sort(([a], [b]) => read[b].start - read[a].start);
  for (const [index, value] of fromLast) {
    const { start, end } = read[index];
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
