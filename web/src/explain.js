// Why the program answers what it answers, told by the program itself: the
// module's entry point segments_explain runs the program's own classifier
// on eight values, on a fresh instance, and leaves at the address it
// returns the record that app/explain_segments.h lays out. The page shows
// these figures; it computes none of them.

import { freshInstance } from "./read-case.js";

// The record's bytes: three exact figures of 16 bytes each, then the left
// and right products of four collinearity tests, four doubles and four words.
const DENOMINATOR = 0;
const NUMERATOR_T = 16;
const NUMERATOR_U = 32;
const LINE_TESTS = 48;
const PARAM_T = 176;
const PARAM_U = 184;
const POINT_X = 192;
const POINT_Y = 200;
const RELATION = 208;
const RULE = 212;
const TESTS_RUN = 216;

export const RULES = ["none", "crossing", "one line", "point segment"];

// { denominator, numeratorT, numeratorU (BigInt), lineTests ([left, right]
// BigInt pairs of the tests that ran, in order), paramT, paramU (the doubles
// of the range tests, null when the denominator is 0), point ({ x, y } of a
// crossing, else null), relation (-1, 0, 1), rule (a name of RULES) } for
// the eight values in input order.
export function explainCase(program, values) {
  const instance = freshInstance(program, new Uint8Array());
  const at = instance.exports.segments_explain(...values);
  const view = new DataView(instance.exports.memory.buffer);
  const wide = (offset) =>
    (view.getBigInt64(at + offset + 8, true) << 64n) | view.getBigUint64(at + offset, true);
  const denominator = wide(DENOMINATOR);
  const relation = view.getInt32(at + RELATION, true);
  const testsRun = view.getUint32(at + TESTS_RUN, true);
  const lineTests = Array.from({ length: testsRun }, (_, i) => [
    wide(LINE_TESTS + 32 * i),
    wide(LINE_TESTS + 32 * i + 16),
  ]);
  const parallel = denominator === 0n;
  return {
    denominator,
    numeratorT: wide(NUMERATOR_T),
    numeratorU: wide(NUMERATOR_U),
    lineTests,
    paramT: parallel ? null : view.getFloat64(at + PARAM_T, true),
    paramU: parallel ? null : view.getFloat64(at + PARAM_U, true),
    point:
      relation === 1
        ? { x: view.getFloat64(at + POINT_X, true), y: view.getFloat64(at + POINT_Y, true) }
        : null,
    relation,
    rule: RULES[view.getInt32(at + RULE, true)],
  };
}
