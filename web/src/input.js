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

// A text area holds LF line ends only; CR LF ones are made here on request.
export function inputFromText(text, crlf) {
  return encoder.encode(crlf ? text.replace(/\n/g, "\r\n") : text);
}

const LF = 10;
const END_OF_INPUT = 26;
const TOKEN_LIMIT = 32;
const DECIMAL = /^[+-]?\d+$/;
const HEXADECIMAL = /^([+-]?)(?:\$|0?[xX])([0-9a-fA-F]+)$/;

function tokenValue(token) {
  if (token.length > TOKEN_LIMIT) return null;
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
// rest of the line. Returns the values and where the next statement starts,
// or null for a token that is not an integer.
function readStatement(bytes, start) {
  const values = [];
  let at = start;
  while (values.length < 4) {
    while (at < bytes.length && bytes[at] <= 32) at++;
    let end = at;
    while (end < bytes.length && bytes[end] > 32) end++;
    if (at === end) {
      values.push(0);
      continue;
    }
    const value = tokenValue(String.fromCharCode(...bytes.subarray(at, end)));
    if (value === null) return null;
    values.push(value);
    at = end;
  }
  while (at < bytes.length && bytes[at] !== LF) at++;
  return { values, next: at + 1 };
}

// The eight values the program reads from these bytes, for drawing them, or
// null where a token is malformed (the program then answers with an error).
export function valuesFromInput(bytes) {
  const stop = bytes.indexOf(END_OF_INPUT);
  const data = stop < 0 ? bytes : bytes.subarray(0, stop);
  const first = readStatement(data, 0);
  const second = first && readStatement(data, Math.min(first.next, data.length));
  return second ? [...first.values, ...second.values] : null;
}

// [{ name: "A", x, y }, ...] from the eight values in input order.
export function pointsFromValues(values) {
  return POINT_NAMES.map((name, i) => ({
    name,
    x: values[2 * i],
    y: values[2 * i + 1],
  }));
}
