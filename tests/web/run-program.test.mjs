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

const name = (text) => [text.length, ...Buffer.from(text)];
const section = (id, bytes) => [id, bytes.length, ...bytes];

const TRAPPING_MODULE = new Uint8Array([
  ...[0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00],
  // types: () -> (), (i32) -> (), (i32, i32) -> ()
  ...section(1, [3, 0x60, 0, 0, 0x60, 1, 0x7f, 0, 0x60, 2, 0x7f, 0x7f, 0]),
  // function 0: WASI's proc_exit
  ...section(2, [1, ...name("wasi_snapshot_preview1"), ...name("proc_exit"), 0x00, 1]),
  // functions 1 (_start) and 2 (segments_end_after_trap)
  ...section(3, [2, 0, 2]),
  ...section(5, [1, 0, 1]),
  ...section(7, [
    3,
    ...[...name("_start"), 0x00, 1],
    ...[...name("segments_end_after_trap"), 0x00, 2],
    ...[...name("memory"), 0x02, 0],
  ]),
  ...section(10, [
    2,
    // _start: unreachable
    ...[3, 0, 0x00, 0x0b],
    // segments_end_after_trap: proc_exit(faultCode & 0xff)
    ...[10, 0, 0x20, 0, 0x41, 0xff, 0x01, 0x71, 0x10, 0, 0x0b],
  ]),
]);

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
      const node = spawnSync("node", ["tools/wasi-run.mjs", TRAP_PROGRAM, trap], { input: "" });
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
