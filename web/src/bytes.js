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
