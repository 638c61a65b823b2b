// The URL fragment holds the case on the page, so that a link shares it:
// "#points=0,0,2,2,0,2,2,0" for the eight fields, "#raw=BYTES" for the exact
// standard input, its bytes percent-encoded as they are, CR bytes included
// (an older link's "&crlf=1" sends its LF line ends as CR LF). A link runs
// its exact bytes, and what of it the page leaves aside is said in words.

import { CR_MARK, inputFromText, textFromStdin } from "./input.js";
import { quoted } from "./describe.js";

// The longest URL that the browsers in use open (Chromium's bound).
export const LINK_LIMIT = 2097152;

// The fields' texts of a points link; what the program reads from each is
// found when the case runs (field-reading.js).
function pointsCase(list) {
  const texts = list.split(",");
  if (texts.length !== 8) {
    return {
      mode: "points",
      texts: [...texts, ...Array(8).fill("")].slice(0, 8),
      problem: `The link holds ${texts.length} value${texts.length === 1 ? "" : "s"}; a case has 8 (x and y of A, B, C and D).`,
    };
  }
  return { mode: "points", texts };
}

const HEX_PAIR = /^[0-9A-Fa-f]{2}$/;
const encoder = new TextEncoder();

// A fragment's text as bytes: each percent escape is the byte it names,
// every other character its own UTF-8 bytes ("+" stays "+"); a "%" that no
// two hexadecimal digits follow stands for itself.
export function percentDecodedBytes(text) {
  const bytes = [];
  for (let i = 0; i < text.length; i++) {
    const pair = text.slice(i + 1, i + 3);
    if (text[i] === "%" && HEX_PAIR.test(pair)) {
      bytes.push(parseInt(pair, 16));
      i += 2;
      continue;
    }
    const code = text.codePointAt(i);
    if (code < 0x80) {
      bytes.push(code);
      continue;
    }
    const char = String.fromCodePoint(code);
    if (char.length === 2) i++;
    bytes.push(...encoder.encode(char));
  }
  return Uint8Array.from(bytes);
}

// The bytes percent-encoded, every byte but the letters, digits and
// -_.!~*'()+ as an escape, so that the link reads as the input it holds.
export function percentEncodedBytes(bytes) {
  let text = "";
  for (const byte of bytes) {
    const char = String.fromCharCode(byte);
    text += /[A-Za-z0-9\-_.!~*'()+]/.test(char)
      ? char
      : `%${byte.toString(16).toUpperCase().padStart(2, "0")}`;
  }
  return text;
}

const strictUtf8 = new TextDecoder("utf-8", { fatal: true });

// The text area's case for exactly these bytes; where it can't show them
// (bytes that are no UTF-8 text, or the text area's own CR mark), the bytes
// are kept to run as they are, and `notice` says what the text area shows.
function rawCase(bytes) {
  let text = null;
  try {
    text = strictUtf8.decode(bytes);
  } catch {
    // Shown below, with each malformed sequence as U+FFFD.
  }
  if (text !== null && !text.includes(CR_MARK)) return { mode: "raw", ...textFromStdin(text) };
  const shown = textFromStdin(new TextDecoder().decode(bytes));
  const why =
    text === null
      ? "bytes that are no UTF-8 text, which the text area shows as \uFFFD"
      : `the character ${CR_MARK} (bytes E2 90 8D), which the text area shows as a CR byte`;
  return {
    mode: "raw",
    ...shown,
    bytes,
    notice: `The link's input holds ${why}: the program runs the link's exact bytes, and an edit of the text replaces them.`,
  };
}

function crlfBytes(bytes) {
  const out = [];
  for (const byte of bytes) out.push(...(byte === 10 ? [13, 10] : [byte]));
  return Uint8Array.from(out);
}

// The fragment's parts, in order: [{ key, value, text }], split at "&" and
// the first "=" of each, the value still percent-encoded.
function fragmentParts(body) {
  return body.split("&").map((text) => {
    const at = text.indexOf("=");
    return at < 0
      ? { key: text, value: "", text }
      : { key: text.slice(0, at), value: text.slice(at + 1), text };
  });
}

function ignoredNotice(parts) {
  if (!parts.length) return null;
  const list = parts.map((part) => quoted(part.text)).join(", ");
  return `The link's ${list} ${parts.length === 1 ? "was" : "were"} left aside: a link holds one case, as #points= and eight numbers or #raw= and the standard input.`;
}

const joined = (...notices) => notices.filter(Boolean).join(" ") || undefined;

// { mode: "points", texts } or { mode: "raw", text, lineEnd } (with the
// exact `bytes` where the text can't show them); a link that names a case
// the page can't take gives { mode: "points", texts, problem } with the
// words that say why; a `notice` says what of the link was left aside; null
// for a fragment that names nothing.
export function parseFragment(hash) {
  const body = hash.replace(/^#/, "");
  if (body === "") return null;
  const parts = fragmentParts(body);
  const chosen = parts.find((part) => part.key === "raw" || part.key === "points");
  if (!chosen) {
    return {
      mode: "points",
      texts: Array(8).fill(""),
      problem: `The link names no case: it takes #points= and eight numbers, or #raw= and the standard input.`,
    };
  }
  const crlf = chosen.key === "raw" && parts.some((part) => part.text === "crlf=1");
  const ignored = parts.filter((part) => part !== chosen && !(crlf && part.text === "crlf=1"));
  const found =
    chosen.key === "raw"
      ? rawCase(
          crlf ? crlfBytes(percentDecodedBytes(chosen.value)) : percentDecodedBytes(chosen.value),
        )
      : pointsCase(new TextDecoder().decode(percentDecodedBytes(chosen.value)));
  const notice = joined(found.notice, ignoredNotice(ignored));
  return notice ? { ...found, notice } : found;
}

// Written by hand rather than by URLSearchParams, which would encode the
// commas of the points and make a shared link hard to read. Fields not yet
// read, or that make no case, are written as they are, so that the link
// shows the same case or problem.
export function fragmentOf(state) {
  if (state.mode === "raw")
    return `#raw=${percentEncodedBytes(state.bytes ?? inputFromText(state.text, state.lineEnd))}`;
  if (state.texts) return `#points=${state.texts.map(encodeURIComponent).join(",")}`;
  return `#points=${state.values.join(",")}`;
}
