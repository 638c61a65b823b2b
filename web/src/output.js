// Reads the program's answer out of its output bytes: the verdict, the
// crossing point's text, or the run-time error's number and location.

const CROSSING = /^Yes\r\n(-?\d+\.\d{3}),(-?\d+\.\d{3})$/;
const RUN_ERROR = /Runtime error +(\d+) at ([0-9A-F]{8})\0\r\n$/;

function latin1(bytes) {
  return Array.from(bytes, (byte) => String.fromCharCode(byte)).join("");
}

// { kind: "no" | "yes" | "crossing" | "error" | "other", ... }:
// a crossing carries the program's own texts of x and y and their values,
// an error its number and eight-digit location.
export function parseAnswer(bytes) {
  const text = latin1(bytes);
  if (text === "No\r\n") return { kind: "no" };
  if (text === "Yes\r\n") return { kind: "yes" };
  const crossing = CROSSING.exec(text);
  if (crossing) {
    const [, xText, yText] = crossing;
    return {
      kind: "crossing",
      xText,
      yText,
      x: Number(xText),
      y: Number(yText),
    };
  }
  const error = RUN_ERROR.exec(text);
  if (error) return { kind: "error", number: Number(error[1]), location: error[2] };
  return { kind: "other" };
}
