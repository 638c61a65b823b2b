// The URL fragment holds the case on the page, so that a link shares it:
// "#points=0,0,2,2,0,2,2,0" for the eight fields, "#raw=TEXT" (with
// "&crlf=1" for CR LF line ends) for typed input.

import { parseField } from "./input.js";

// { mode: "points", values } or { mode: "raw", text, crlf }, or null for a
// fragment that names no case.
export function parseFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ""));
  if (params.has("raw")) {
    return {
      mode: "raw",
      text: params.get("raw"),
      crlf: params.get("crlf") === "1",
    };
  }
  const points = params.get("points");
  if (points === null) return null;
  const values = points.split(",").map(parseField);
  if (values.length !== 8 || values.includes(null)) return null;
  return { mode: "points", values };
}

// Written by hand rather than by URLSearchParams, which would encode the
// commas of the points and make a shared link hard to read.
export function fragmentOf(state) {
  if (state.mode !== "raw") return `#points=${state.values.join(",")}`;
  const raw = `#raw=${encodeURIComponent(state.text)}`;
  return state.crlf ? `${raw}&crlf=1` : raw;
}
