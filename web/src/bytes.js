// Shows a program's output bytes exactly: printable ASCII as itself, every
// other byte as a named token, so that CR, LF and the zero byte after an
// error message can be seen and counted.

const NAMED_BYTES = new Map([
  [0, "NUL"],
  [9, "TAB"],
  [10, "LF"],
  [13, "CR"],
  [26, "SUB"],
]);

function isPrintable(byte) {
  return byte >= 32 && byte <= 126;
}

function byteName(byte) {
  return NAMED_BYTES.get(byte) ?? `\\x${byte.toString(16).toUpperCase().padStart(2, "0")}`;
}

// Runs of printable text and single control tokens, in order:
// [{ kind: "text", text } | { kind: "control", text, byte }].
export function byteTokens(bytes) {
  const tokens = [];
  let run = "";
  for (const byte of bytes) {
    if (isPrintable(byte)) {
      run += String.fromCharCode(byte);
      continue;
    }
    if (run) tokens.push({ kind: "text", text: run });
    run = "";
    tokens.push({ kind: "control", text: byteName(byte), byte });
  }
  if (run) tokens.push({ kind: "text", text: run });
  return tokens;
}

// One line of text for the same bytes, each control token in angle
// brackets: "Yes<CR><LF>1.000,1.000".
export function visibleBytes(bytes) {
  return byteTokens(bytes)
    .map((token) => (token.kind === "control" ? `<${token.text}>` : token.text))
    .join("");
}

const SPOKEN_NAMES = new Map([
  [0, "zero byte"],
  [9, "tab"],
  [10, "line feed"],
  [13, "carriage return"],
  [26, "end-of-file byte"],
]);

// The same bytes as a screen reader should say them: the text runs quoted,
// each other byte by its name: `"Yes", carriage return, line feed, "1.000,1.000"`.
export function spokenBytes(bytes) {
  if (bytes.length === 0) return "no bytes";
  return byteTokens(bytes)
    .map((token) =>
      token.kind === "text"
        ? `"${token.text}"`
        : (SPOKEN_NAMES.get(token.byte) ?? `byte 0${token.text.slice(1)}`),
    )
    .join(", ");
}

// Input this long is named by its length and a hash (FNV-1a), not spelt out.
const SPELT_LIMIT = 4096;

// A short key that tells one standard input from another, for marking which
// input the shown answer belongs to.
export function inputKey(bytes) {
  if (bytes.length <= SPELT_LIMIT) return visibleBytes(bytes);
  let hash = 0x811c9dc5;
  // An indexed loop: an iterator over megabytes takes several times longer.
  for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 0x01000193);
  return `${bytes.length} bytes, hash ${(hash >>> 0).toString(16).padStart(8, "0")}`;
}
