// The WASI layer (platform/wasi/handles.cpp) against one table of host
// answers, through the whole module on the host in memory of the fault
// injection (injected-host.mjs): interrupted calls are made again, partial
// ones go on with the rest, a write that takes nothing is a failure (EIO 5),
// a read of nothing ends the input, a failed device query leaves the output
// not open (105), and a directory refused as "not capable" is EISDIR 21.
// Each WASI error's own number is the injection's error test.
//   SEGMENTS_PROGRAM  the module (build/wasm/segments.wasm)
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import process from "node:process";
import { test } from "node:test";

import { codeSectionStart } from "../../web/src/program/traps.js";
import { runInjected } from "./injected-host.mjs";

const bytes = readFileSync(process.env.SEGMENTS_PROGRAM ?? "build/wasm/segments.wasm");
const program = { module: new WebAssembly.Module(bytes), codeStart: codeSectionStart(bytes) };

const Interrupted = 27;
const Io = 29;
const Input = Buffer.from("0 0 2 2\n0 2 2 0\n\n");
const Answer = "Yes\r\n1.000,1.000";
const message = (number) => new RegExp(`^Runtime error +${number} at [0-9A-F]{8}\\0\\r\\n$`);

const at = (kind, callNumber, what, errno, lasting = false) => ({
  kind,
  callNumber,
  what,
  errno,
  lasting,
});

// [host answer, input kind, the faults, exit code, output]
const HostAnswers = [
  ["a read interrupted, then made again", "pipe", [at("read", 1, "fail", Interrupted)], 0, Answer],
  [
    "a write interrupted, then made again",
    "file",
    [at("write", 1, "fail", Interrupted)],
    0,
    Answer,
  ],
  [
    "every read delivers half of what it could",
    "pipe",
    [at("read", 1, "short", 0, true)],
    0,
    Answer,
  ],
  [
    "every write takes half of its bytes: the rest follows",
    "file",
    [at("write", 1, "short", 0, true)],
    0,
    Answer,
  ],
  [
    "the first read delivers nothing: the input ends",
    "file",
    [at("read", 1, "none")],
    0,
    "Yes\r\n",
  ],
  ["a write takes nothing: EIO", "file", [at("write", 1, "none")], 5, message(5)],
  ["a read fails with EIO", "file", [at("read", 1, "fail", Io)], 5, message(5)],
  ["the output's device query fails: not open", "file", [at("fdstat", 1, "fail", Io)], 105, ""],
  [
    "a directory on standard input, refused as not capable: EISDIR",
    "directory",
    [],
    21,
    message(21),
  ],
];

test("each host answer gives the exit code and output of Linux's program", () => {
  for (const [name, inputKind, faults, exitCode, output] of HostAnswers) {
    const outcome = runInjected(program, {
      input: Input,
      inputKind,
      characterOutput: false,
      faults,
    });
    assert.equal(outcome.exitCode, exitCode, name);
    if (output instanceof RegExp) assert.match(outcome.output, output, name);
    else assert.equal(outcome.output, output, name);
    assert.ok(outcome.fired.every(Boolean), `${name}: the fault met its call`);
  }
});
