// The WASI layer (platform/wasi/handles.cpp, error_numbers.cpp) against one
// table of host answers, through the whole module on the host in memory of
// the fault injection (injected-host.mjs): interrupted calls are made again,
// partial ones go on with the rest, a write that takes nothing is a failure
// (EIO 5), a read of nothing ends the input, a failed device query leaves
// the output not open (105), a directory refused as "not capable" is EISDIR
// 21, and each WASI error of a read is the Linux error of the same name
// (error-names.mjs), one that WASI does not define 255.
//   SEGMENTS_PROGRAM  the module (build/wasm/segments.wasm)
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import process from "node:process";
import { test } from "node:test";

import { codeSectionStart } from "../../web/src/program/traps.js";
import {
  linuxNumber,
  UndefinedWasiError,
  UnknownErrorNumber,
  WasiErrors,
  WasiNumber,
} from "./error-names.mjs";
import { runInjected } from "./injected-host.mjs";

const bytes = readFileSync(process.env.SEGMENTS_PROGRAM ?? "build/wasm/segments.wasm");
const program = { module: new WebAssembly.Module(bytes), codeStart: codeSectionStart(bytes) };

const Input = Buffer.from("0 0 2 2\n0 2 2 0\n\n");
const Answer = "Yes\r\n1.000,1.000";
const message = (number) => new RegExp(`^Runtime error +${number} at [0-9A-F]{8}\\0\\r\\n$`);
const { INTR: Interrupted, IO: Io } = WasiNumber;

const once = (kind, what, errno) => [{ kind, callNumber: 1, what, errno, lasting: false }];
const always = (kind, what) => [{ kind, callNumber: 1, what, lasting: true }];

// A failed first read: nothing was written yet, so the message alone.
const failedRead = ([name, errno]) => [
  `a read fails with WASI ${name} (${errno})`,
  "file",
  once("read", "fail", errno),
  linuxNumber(errno),
  message(linuxNumber(errno)),
];

// [host answer, input kind, the faults, exit code, output]
const HostAnswers = [
  ["a read interrupted, then made again", "pipe", once("read", "fail", Interrupted), 0, Answer],
  ["a write interrupted, then made again", "file", once("write", "fail", Interrupted), 0, Answer],
  ["every read delivers half of what it could", "pipe", always("read", "short"), 0, Answer],
  ["every write takes half: the rest follows", "file", always("write", "short"), 0, Answer],
  ["the first read delivers nothing: the input ends", "file", once("read", "none"), 0, "Yes\r\n"],
  ["a write takes nothing: EIO", "file", once("write", "none"), 5, message(5)],
  ["the output's device query fails: not open", "file", once("fdstat", "fail", Io), 105, ""],
  ["a directory on standard input, refused as not capable", "directory", [], 21, message(21)],
  ...WasiErrors.filter(([, errno]) => errno !== Interrupted).map(failedRead),
  [
    `a read fails with a number WASI does not define (${UndefinedWasiError})`,
    "file",
    once("read", "fail", UndefinedWasiError),
    UnknownErrorNumber,
    message(UnknownErrorNumber),
  ],
];

test("each host answer gives the exit code and output of Linux's program", () => {
  for (const [name, inputKind, faults, exitCode, output] of HostAnswers) {
    const world = { input: Input, inputKind, characterOutput: false, faults };
    const outcome = runInjected(program, world);
    assert.equal(outcome.exitCode, exitCode, name);
    if (output instanceof RegExp) assert.match(outcome.output, output, name);
    else assert.equal(outcome.output, output, name);
    assert.ok(outcome.fired.every(Boolean), `${name}: the fault met its call`);
  }
});
