// What the program reads from each field's text on its own: a field holds
// a case's value where the program reads exactly one number from it. The
// words for a field that holds none come from that reading.

import { quoted } from "./describe.js";
import { FIELD_NAMES, RANGE_TEXT } from "./fields.js";
import { readCase } from "./read-case.js";

const encoder = new TextEncoder();

// { value } of a field the program reads one number from, else { problem }.
function readField(program, text) {
  const { values, tokens, failure } = readCase(program, encoder.encode(text));
  if (failure) {
    return {
      problem: `is no number the program reads (error ${failure.code}): it reads ${RANGE_TEXT}, decimal or hexadecimal`,
    };
  }
  if (tokens[0] === null) return { problem: "is empty" };
  if (tokens[1] !== null) return { problem: "holds more than one number" };
  return { value: values[0] };
}

// Each field's reading, in field order.
export function readFields(program, texts) {
  return texts.map((text) => readField(program, text));
}

// Why the fields make no case, in words, or null when they make one.
export function fieldsProblem(texts, readings) {
  const problems = readings.flatMap(({ problem }, i) =>
    problem ? [`${FIELD_NAMES[i]}, ${quoted(texts[i])}, ${problem}`] : [],
  );
  return problems.length ? `${problems.join("; ")}.` : null;
}
