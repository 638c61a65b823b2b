// What the page's module says the program reads (segments_read_case), on
// the page's own module: the values, the tokens' places and where a reading
// stops; the fields read one by one; a moved point rewritten at its token;
// and 6,000 random inputs on which the reading agrees with the native
// program's answer.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { describe, test } from "node:test";

import { fieldsProblem, readFields } from "../../web/src/field-reading.js";
import { INT32_MAX as MAX, INT32_MIN as MIN } from "../../web/src/fields.js";
import { inputFromValues, rewriteValues } from "../../web/src/input.js";
import { readCase } from "../../web/src/read-case.js";
import { nativeProgram, PAGE_DIR } from "./browser-support.mjs";

const MODULE = `${PAGE_DIR}/segments.wasm`;
const skip = !existsSync(MODULE) && `${MODULE} is not built (make web builds it)`;
const program = skip ? null : { module: new WebAssembly.Module(readFileSync(MODULE)) };
const bytes = (text) => Uint8Array.from(text, (char) => char.charCodeAt(0));

describe("the program's own reading", { skip }, () => {
  test("values, their tokens' places, and where a reading stops", () => {
    // [input, values, [start, end] of each token (null: the end gave it), failure]
    const cases = [
      [
        "0 0 2 2\n0 2 2 0\n\n",
        [0, 0, 2, 2, 0, 2, 2, 0],
        "0-1 2-3 4-5 6-7 8-9 10-11 12-13 14-15",
        null,
      ],
      [
        "0 0 2 2 9 9\r\n0 2\n2 0\n",
        [0, 0, 2, 2, 0, 2, 2, 0],
        "0-1 2-3 4-5 6-7 13-14 15-16 17-18 19-20",
        null,
      ],
      [
        "$1F x1f 0X1F -$1\n$FFFFFFFF $80000000 +5 -0\n",
        [31, 31, 31, -1, -1, MIN, 5, 0],
        "0-3 4-7 8-12 13-16 17-26 27-36 37-39 40-42",
        null,
      ],
      ["1 2\n", [1, 2, 0, 0, 0, 0, 0, 0], "0-1 2-3 - - - - - -", null],
      ["1 2 3 4\n5 6\x1a 7 8\n", [1, 2, 3, 4, 5, 6, 0, 0], "0-1 2-3 4-5 6-7 8-9 10-11 - -", null],
      ["", [0, 0, 0, 0, 0, 0, 0, 0], "- - - - - - - -", null],
      [
        "0 0 abc 2\n0 2 2 0\n",
        [0, 0, 0, 0, 0, 0, 0, 0],
        "0-1 2-3 4-7 - - - - -",
        { statement: 1, value: 2, code: 106 },
      ],
      [
        `1 2 3 4\n5 ${"7".repeat(40)} 0\n`,
        [1, 2, 3, 4, 5, 0, 0, 0],
        "0-1 2-3 4-5 6-7 8-9 10-50 - -",
        { statement: 2, value: 5, code: 106 },
      ],
      [
        `0 0 ${MAX} ${MIN}\n0 0 2147483648 0\n`,
        [0, 0, MAX, MIN, 0, 0, 0, 0],
        "0-1 2-3 4-14 15-26 27-28 29-30 31-41 -",
        { statement: 2, value: 6, code: 106 },
      ],
    ];
    for (const [text, values, places, failure] of cases) {
      const reading = readCase(program, bytes(text));
      const shown = reading.tokens.map((t) => (t ? `${t.start}-${t.end}` : "-")).join(" ");
      assert.deepEqual(
        [reading.values, shown, reading.failure],
        [values, places, failure],
        JSON.stringify(text),
      );
    }
  });

  test("a moved point's numbers are rewritten at their tokens, the rest kept", () => {
    const cases = [
      [
        "1 2 3 4\r\n5 66 7 8\n",
        [
          [4, 9],
          [5, -100],
        ],
        "1 2 3 4\r\n9 -100 7 8\n",
      ],
      [
        "  $10\t0x1 3 4 junk\n5 6 7 8",
        [
          [0, -7],
          [1, 0],
        ],
        "  -7\t0 3 4 junk\n5 6 7 8",
      ],
      [
        "1 2\n",
        [
          [2, 5],
          [3, 5],
        ],
        null,
      ],
    ];
    for (const [text, changes, rewritten] of cases) {
      const input = bytes(text);
      const result = rewriteValues(input, readCase(program, input).tokens, changes);
      assert.equal(result && Buffer.from(result).toString("latin1"), rewritten, text);
    }
  });

  test("a field holds a value where the program reads exactly one number from it", () => {
    const texts = [
      " -2147483648 ",
      "$10",
      "",
      "1 2",
      "2147483648",
      "1.5",
      "1".repeat(1000000),
      "+0",
    ];
    const readings = readFields(program, texts);
    assert.deepEqual(
      readings.map((r) => r.value ?? null),
      [MIN, 16, null, null, null, null, null, 0],
    );
    const problem = fieldsProblem(texts, readings);
    assert.match(
      problem,
      /^B x, "", is empty; B y, "1 2", holds more than one number; C x, "2147483648", is no number the program reads \(error 106\)/,
    );
    assert.match(problem, /C y, "1\.5", is no number/);
    assert.match(problem, /D x, "1{24}…1{8}" \(1000000 characters\), is no number/);
    assert.ok(problem.length < 800, `${problem.length} characters`);
    assert.equal(
      fieldsProblem(
        ["0", "0", "2", "2", "0", "2", "2", "0"],
        readFields(program, ["0", "0", "2", "2", "0", "2", "2", "0"]),
      ),
      null,
    );
  });
});

// Pieces of random input: tokens good and bad, at the edges of their
// forms, and every kind of blank and line end.
const TOKENS = [
  "0",
  "1",
  "-1",
  "+7",
  "-0",
  "2147483647",
  "-2147483648",
  "2147483648",
  "-2147483649",
  "$7fffffff",
  "$80000000",
  "-$80000000",
  "$FFFFFFFF",
  "$100000000",
  "0x1f",
  "0X1F",
  "x1f",
  "-x10",
  "$",
  "0x",
  "x",
  "abc",
  "1.5",
  "1e3",
  "--1",
  "+-1",
  "12a",
  "0x1g",
  "９",
  "1".repeat(32),
  "1".repeat(33),
  `$${"0".repeat(31)}`,
  "0".repeat(40),
];
const BLANKS = [" ", "  ", "\t", "\n", "\r\n", "\r", "\x1a", "\x00", "\x0b", "\x7f", "\xa0"];

function randomInput(random) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  let text = random() < 0.3 ? pick(BLANKS) : "";
  const count = Math.floor(random() * 11);
  for (let i = 0; i < count; i++) text += pick(TOKENS) + pick(BLANKS);
  return bytes(text);
}

// A small seeded generator, so that a failure can be run again.
function seeded(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// { stdout, exitCode } of the native program on `input`.
function runNativeAsync(input) {
  return new Promise((done) => {
    const run = execFile(nativeProgram(), { encoding: "buffer" }, (error, stdout) =>
      done({ stdout: Buffer.from(stdout).toString("latin1"), exitCode: run.exitCode }),
    );
    run.stdin.end(Buffer.from(input));
  });
}

// Checks one input: a reading that stops has the native error's number; one
// that does not gets the native answer of its values given as plain decimal.
async function agrees(input) {
  const reading = readCase(program, input);
  const native = await runNativeAsync(input);
  const shown = JSON.stringify(Buffer.from(input).toString("latin1"));
  if (reading.failure) {
    assert.equal(native.exitCode, reading.failure.code, shown);
    assert.match(native.stdout, /Runtime error/, shown);
    return;
  }
  const again = await runNativeAsync(inputFromValues(reading.values));
  assert.deepEqual(native, again, shown);
}

test(
  "on 6,000 random inputs the reading agrees with the native program",
  { skip: skip || (!nativeProgram() && "no native program") },
  async () => {
    const random = seeded(37);
    const inputs = Array.from({ length: 6000 }, () => randomInput(random));
    // Four at a time, as the machine's other work allows.
    const lanes = [0, 1, 2, 3].map(async (lane) => {
      for (let i = lane; i < inputs.length; i += 4) await agrees(inputs[i]);
    });
    await Promise.all(lanes);
  },
);
