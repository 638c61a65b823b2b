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
import { Endings, moduleEndingWith } from "./tiny-modules.mjs";

const HostFailureExitCode = 250; // tools/wasi-run.mjs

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

function underNode(ending) {
  return spawnSync("tools/wasi-run", [modulePath(ending)], {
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
