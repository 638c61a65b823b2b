// The page's runner of the program module, in Node: a trap is handed back
// to the module, whose exit code is the run's. First on the smallest module
// that does what the program's module does at a trap (its _start traps,
// and its segments_end_after_trap exits with the low 8 bits of the fault
// code it is given), then on the wasm tree's trap program, whose every trap
// must give the bytes and exit code that it gives under Node's own WASI.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import process from "node:process";
import { test } from "node:test";

import { codeSectionStart } from "../../web/src/program/traps.js";
import { runProgram } from "../../web/src/run.js";
import { Endings, moduleEndingWith } from "./tiny-modules.mjs";

const TRAPPING_MODULE = moduleEndingWith(Endings.exits);

test("a trap ends the run through the module, with the fault code it stands for", async () => {
  const program = {
    module: await WebAssembly.compile(TRAPPING_MODULE),
    codeStart: codeSectionStart(TRAPPING_MODULE),
  };
  const result = await runProgram(program, new Uint8Array());
  // unreachable is an illegal instruction, fault code 0xC000001D.
  assert.equal(result.exitCode, 0x1d);
  assert.deepEqual([...result.stdout], []);
});

const TRAP_PROGRAM =
  process.env.SEGMENTS_TRAP_PROGRAM ?? "build/wasm/tests/wasm/wasm_trap_program.wasm";
const TRAPS = [
  "out-of-bounds",
  "divide-by-zero",
  "divide-overflow",
  "unreachable",
  "null-function",
  "call-stack",
  "shadow-stack",
  "trap-while-ending",
];

test(
  "each trap of the trap program gives the bytes and exit code of Node's WASI runner",
  { skip: !existsSync(TRAP_PROGRAM) && `${TRAP_PROGRAM} is not built (make web-test builds it)` },
  async () => {
    const bytes = readFileSync(TRAP_PROGRAM);
    const program = {
      module: await WebAssembly.compile(bytes),
      codeStart: codeSectionStart(bytes),
    };
    for (const trap of TRAPS) {
      const page = await runProgram(program, new Uint8Array(), ["trap_program", trap]);
      const node = spawnSync("tools/wasi-run", [TRAP_PROGRAM, trap], { input: "" });
      assert.equal(
        Buffer.from(page.stdout).toString("latin1"),
        node.stdout.toString("latin1"),
        trap,
      );
      assert.equal(page.exitCode, node.status, trap);
      assert.match(
        Buffer.from(page.stdout).toString("latin1"),
        /Runtime error +\d+ at [0-9A-F]{8}\0\r\n$/,
      );
    }
  },
);
