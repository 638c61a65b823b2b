// The one host loop (web/src/program/host-loop.js) under both of its hosts,
// the page's runner (web/src/run.js) and Node's (tools/wasi-run.mjs), on the
// smallest modules that end as the program's module ends or fail to: each
// one's _start traps, and its segments_end_after_trap exits, returns, or
// traps again. Then the bound on hand-backs, and a trap whose stack shows no
// frame of the module.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";

import { EndingReturnedError } from "../../web/src/program/host-loop.js";
import {
  codeSectionStart,
  handBackTraps,
  MostTrapsInARow,
  TrapsExhaustedExitCode,
} from "../../web/src/program/traps.js";
import { runProgram } from "../../web/src/run.js";

const HostFailureExitCode = 250; // tools/wasi-run.mjs

const name = (text) => [text.length, ...Buffer.from(text)];
const section = (id, bytes) => [id, bytes.length, ...bytes];
const body = (code) => [code.length + 1, 0, ...code];

const Unreachable = 0x00;
const End = 0x0b;

// A module whose _start traps (unreachable) and whose
// segments_end_after_trap runs `ending` (its code, without the end).
function moduleEndingWith(ending) {
  return new Uint8Array([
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
    ...section(10, [2, ...body([Unreachable, End]), ...body([...ending, End])]),
  ]);
}

const Endings = {
  // proc_exit(faultCode & 0xff)
  exits: [0x20, 0, 0x41, 0xff, 0x01, 0x71, 0x10, 0],
  returns: [],
  traps: [Unreachable],
};

const directory = mkdtempSync(join(tmpdir(), "host-loop-"));
after(() => rmSync(directory, { recursive: true, force: true }));

function modulePath(ending) {
  const path = join(directory, `ending-${ending}.wasm`);
  writeFileSync(path, moduleEndingWith(Endings[ending]));
  return path;
}

async function onPage(ending) {
  const bytes = moduleEndingWith(Endings[ending]);
  const program = { module: await WebAssembly.compile(bytes), codeStart: codeSectionStart(bytes) };
  return runProgram(program, new Uint8Array());
}

function underNode(ending, nodeOptions = []) {
  return spawnSync("node", [...nodeOptions, "tools/wasi-run.mjs", modulePath(ending)], {
    input: "",
    encoding: "latin1",
  });
}

// unreachable is an illegal instruction, fault code 0xC000001D.
const IllegalInstructionLowBits = 0x1d;

test("an ending that exits gives its code on both hosts", async () => {
  assert.equal((await onPage("exits")).exitCode, IllegalInstructionLowBits);
  const node = underNode("exits");
  assert.equal(node.status, IllegalInstructionLowBits);
  assert.equal(node.stderr, "");
});

test("an ending that returns without exiting is an error on both hosts, never an exit code", async () => {
  await assert.rejects(onPage("returns"), EndingReturnedError);
  const node = underNode("returns");
  assert.equal(node.status, HostFailureExitCode);
  assert.equal(node.stdout, "");
  assert.match(
    node.stderr,
    /^wasi-run: the module's ending after a trap returned without exiting\n$/,
  );
});

test("an ending that traps every time ends after the bound with the same code on both hosts", async () => {
  assert.equal((await onPage("traps")).exitCode, TrapsExhaustedExitCode);
  const node = underNode("traps");
  assert.equal(node.status, TrapsExhaustedExitCode);
  assert.match(node.stderr, new RegExp(`trapped ${MostTrapsInARow} times while ending its run`));
});

test("a trap is handed back exactly MostTrapsInARow times, and no more", () => {
  // [traps the ending makes before it exits, hand-backs, whether the bound ran out]
  const runs = [
    [0, 1, false],
    [MostTrapsInARow - 1, MostTrapsInARow, false],
    [MostTrapsInARow, MostTrapsInARow, true],
    [Infinity, MostTrapsInARow, true],
  ];
  for (const [traps, handBacks, exhausted] of runs) {
    let calls = 0;
    const last = handBackTraps(new Error("trap 0"), () => {
      calls++;
      return calls <= traps ? new Error(`trap ${calls}`) : null;
    });
    assert.equal(calls, handBacks, `an ending that traps ${traps} times`);
    assert.equal(last?.message ?? null, exhausted ? `trap ${MostTrapsInARow}` : null);
  }
  assert.equal(
    handBackTraps(null, () => assert.fail("no trap, no hand-back")),
    null,
  );
});
