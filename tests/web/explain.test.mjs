// What the page's module says its classifier decided on (segments_explain),
// on the page's own module: the exact figures, the rule and the parameters
// of one case of each kind and of values at the ends of the 32-bit range,
// each checked against the native program's answer on the same values.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { describe, test } from "node:test";

import { explainCase } from "../../web/src/explain.js";
import { INT32_MAX as MAX, INT32_MIN as MIN } from "../../web/src/fields.js";
import { inputFromValues } from "../../web/src/input.js";
import { nativeProgram, PAGE_DIR, runNative } from "./browser-support.mjs";

const MODULE = `${PAGE_DIR}/segments.wasm`;
const skip =
  (!existsSync(MODULE) && `${MODULE} is not built (make web builds it)`) ||
  (!nativeProgram() && "no native program; build the native or native-glibc preset");
const program = skip ? null : { module: new WebAssembly.Module(readFileSync(MODULE)) };
const M = 2n ** 32n - 1n;

// [what it shows, values, denominator, numeratorT, numeratorU, line tests
// ([left, right] in the order they ran), paramT, paramU, point, rule]
const CASES = [
  ["a crossing", [0, 0, 2, 2, 0, 2, 2, 0], 8n, 4n, 4n, [], 0.5, 0.5, [1, 1], "crossing"],
  [
    "a crossing at 2/3",
    [0, 0, 1, 1, 0, 1, 2, 0],
    3n,
    2n,
    1n,
    [],
    2 / 3,
    1 / 3,
    [2 / 3, 2 / 3],
    "crossing",
  ],
  [
    "carrier lines crossing off the second segment",
    [0, 0, 4, 0, 2, 1, 2, 3],
    -8n,
    -4n,
    4n,
    [],
    0.5,
    -0.5,
    null,
    "none",
  ],
  ["one line", [0, 0, 1, 0, 2, 0, 3, 0], 0n, 0n, 0n, [[0n, 0n]], null, null, null, "one line"],
  [
    "a point segment off the other's line",
    [7, 7, 7, 7, 0, 0, 1, 0],
    0n,
    -7n,
    0n,
    [
      [0n, 7n],
      [0n, 7n],
      [0n, 0n],
    ],
    null,
    null,
    null,
    "point segment",
  ],
  [
    "parallel on two lines",
    [0, 0, 1, 0, 0, 1, 1, 1],
    0n,
    1n,
    1n,
    [
      [0n, -1n],
      [0n, -1n],
      [0n, 1n],
      [0n, 1n],
    ],
    null,
    null,
    null,
    "none",
  ],
  [
    "figures past 64 bits",
    [MIN, MIN, MAX, MAX, MIN, MAX, MAX, MIN],
    2n * M * M,
    M * M,
    M * M,
    [],
    0.5,
    0.5,
    [-0.5, -0.5],
    "crossing",
  ],
  [
    "a denominator of -2^32, which 32 bits would hold as 0",
    [0, 0, 65536, 0, 0, 0, 0, 65536],
    -(2n ** 32n),
    0n,
    0n,
    [],
    -0,
    -0,
    [0, 0],
    "crossing",
  ],
  [
    "one line at the range's ends",
    [MIN, MIN, MAX, MAX, MAX, MAX, MIN, MIN],
    0n,
    0n,
    0n,
    [[M * M, M * M]],
    null,
    null,
    null,
    "one line",
  ],
];

const RELATION = { crossing: 1, none: -1, "one line": 0, "point segment": 0 };

describe("the program's own explanation", { skip }, () => {
  for (const [
    shows,
    values,
    denominator,
    numeratorT,
    numeratorU,
    lineTests,
    paramT,
    paramU,
    point,
    rule,
  ] of CASES) {
    test(shows, () => {
      const explained = explainCase(program, values);
      assert.deepEqual(
        {
          denominator: explained.denominator,
          numeratorT: explained.numeratorT,
          numeratorU: explained.numeratorU,
          lineTests: explained.lineTests,
          rule: explained.rule,
          relation: explained.relation,
        },
        { denominator, numeratorT, numeratorU, lineTests, rule, relation: RELATION[rule] },
      );
      // Object.is: a zero numerator over a negative denominator is -0.
      assert.ok(Object.is(explained.paramT, paramT), `paramT ${explained.paramT}`);
      assert.ok(Object.is(explained.paramU, paramU), `paramU ${explained.paramU}`);
      assert.deepEqual(explained.point, point && { x: point[0], y: point[1] });

      const answer = new TextDecoder().decode(runNative(inputFromValues(values)).stdout);
      const [verdict, coordinates] = answer.split("\r\n");
      assert.equal(verdict, explained.relation === -1 ? "No" : "Yes", answer);
      if (point) {
        const [x, y] = coordinates.split(",").map(Number);
        assert.ok(Math.abs(x - point[0]) <= 0.0005 && Math.abs(y - point[1]) <= 0.0005, answer);
      } else assert.equal(coordinates, "", answer);
    });
  }
});
