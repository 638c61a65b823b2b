// Shows one run's result: the verdict, the exact output bytes with the
// invisible ones named, the exit code and the note on a "Yes" without point.

import { byteTokens, spokenBytes } from "./bytes.js";
import { noteText, verdictText } from "./describe.js";

function byteNodes(bytes) {
  return byteTokens(bytes).flatMap((token) => {
    if (token.kind === "text") return [document.createTextNode(token.text)];
    const span = document.createElement("span");
    span.className = "byte-control";
    span.textContent = token.text;
    span.dataset.byte = String(token.byte);
    // A line feed also breaks the line, so that the output reads as it would.
    return token.text === "LF" ? [span, document.createElement("br")] : [span];
  });
}

export function showAnswer(elements, result, answer, shape) {
  elements.verdict.textContent = verdictText(answer, result.exitCode);
  elements.verdict.dataset.kind = answer.kind;
  elements.bytes.replaceChildren(...byteNodes(result.stdout));
  elements.spoken.textContent = `Output bytes: ${spokenBytes(result.stdout)}.`;
  elements.byteCount.textContent = `${result.stdout.length} bytes`;
  elements.exitCode.textContent = String(result.exitCode);
  elements.note.textContent = shape ? noteText(answer, shape) : "";
}

// No answer, and `message` in its place: why there is none.
export function showNoAnswer(elements, message, kind) {
  elements.verdict.textContent = message;
  elements.verdict.dataset.kind = kind;
  elements.bytes.replaceChildren();
  elements.spoken.textContent = "";
  elements.byteCount.textContent = "";
  elements.exitCode.textContent = "-";
  elements.note.textContent = "";
}
