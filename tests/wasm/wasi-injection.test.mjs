// Fault injection at the WASI host boundary: the program module runs over a
// host in memory (injected-host.mjs) whose fd_read, fd_write, fd_fdstat_get
// and fd_close misbehave, with the rules of the POSIX and Win32 injection
// (tests/injection/outcome_checks.cpp). Each run is judged against the run
// without the fault: it must end, and exit 0 only with the whole answer; the
// fault must have happened as asked (a short transfer moved fewer bytes than
// it was offered); a short transfer or an interrupted one changes nothing; a
// read that delivers no byte makes the run of the input cut there; a failed
// write's bytes are dropped and never sent again; otherwise some prefix of
// the answer, then the whole message of the exit code's number, the Linux
// number of the WASI
// error (5 for a write that takes nothing, 105 for an output whose device
// cannot be told), from WASI's and Linux's own lists (error-names.mjs).
//   SEGMENTS_PROGRAM       the module (build/wasm/segments.wasm)
//   SEGMENTS_WASI_HEADER   wasi-libc's wasi/api.h
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import process from "node:process";
import { test } from "node:test";

import { codeSectionStart } from "../../web/src/program/traps.js";
import { linuxNumber, UndefinedWasiError, WasiErrors, WasiNumber } from "./error-names.mjs";
import { runInjected } from "./injected-host.mjs";

const ProgramPath = process.env.SEGMENTS_PROGRAM ?? "build/wasm/segments.wasm";

const bytes = readFileSync(ProgramPath);
const program = { module: new WebAssembly.Module(bytes), codeStart: codeSectionStart(bytes) };

const AllErrors = [...WasiErrors.map(([, number]) => number), UndefinedWasiError];
const Interrupted = WasiNumber.INTR;
const NoProgress = 5; // EIO: a write that takes nothing
const OutputNotOpen = 105;
const MessageWrites = 2;

// [name, input, answer, exit code]
const Inputs = [
  ["a crossing", "0 0 2 2\n0 2 2 0\n\n", "Yes\r\n1.000,1.000", 0],
  ["a crossing with CR LF line ends", "0 0 2 2\r\n0 2 2 0\r\n\r\n", "Yes\r\n1.000,1.000", 0],
  ["No", "0 0 1 0\n0 1 1 1\n\n", "No\r\n", 0],
  ["a malformed number", "0 0 abc 2\n0 2 2 0\n\n", "Runtime error 106 at ", 106],
  ["no final line end", "-3 -1 1 1\n-3 1 1 -1", "Yes\r\n-1.000,0.000", 0],
  [
    "long lines",
    `${" ".repeat(300)}0 0 2 2\n0 2 2 0\n${"x".repeat(200)}\n`,
    "Yes\r\n1.000,1.000",
    0,
  ],
];
const Settings = Inputs.flatMap(([name, text, answer, exitCode]) =>
  ["file", "pipe", "terminal"].flatMap((inputKind) =>
    [false, true].map((characterOutput) => ({
      name: `${name}, from a ${inputKind} to a ${characterOutput ? "character device" : "file"}`,
      input: Buffer.from(text, "latin1"),
      inputKind,
      characterOutput,
      answer,
      exitCode,
    })),
  ),
);

const run = (setting, faults, input = setting.input) =>
  runInjected(program, { ...setting, input, faults });

// "Runtime error NNN at LLLLLLLL", a zero byte, CR LF, the location never 0.
function isWholeMessage(text, number) {
  const match = /^Runtime error +(\d+) at ([0-9A-F]{8})\0\r\n$/.exec(text);
  return (
    match !== null && text.length === 32 && Number(match[1]) === number && match[2] !== "00000000"
  );
}

const MessageSize = 32;

function answerOf(outcome) {
  const { output, exitCode } = outcome;
  if (exitCode === 0 || output.length < MessageSize) return output;
  const start = output.length - MessageSize;
  return isWholeMessage(output.slice(start), exitCode) ? output.slice(0, start) : output;
}

function isPrefixThenWholeMessage(output, answer, number) {
  if (output.length < MessageSize) return false;
  const split = output.length - MessageSize;
  return (
    split <= answer.length &&
    output.slice(0, split) === answer.slice(0, split) &&
    isWholeMessage(output.slice(split), number)
  );
}

const changesNothing = (fault) =>
  fault.what === "short" ||
  ((fault.kind === "read" || fault.kind === "write") &&
    fault.what === "fail" &&
    fault.errno === Interrupted);

const endsTheInput = (fault) => fault.kind === "read" && fault.what === "none";

function numberOf(fault) {
  if (fault.what === "none") return NoProgress;
  if (fault.kind === "fdstat") return OutputNotOpen;
  return linuxNumber(fault.errno) & 0xff;
}

function exitCodeRule(allowed, faulty) {
  return allowed.has(faulty.exitCode) ? "" : `the exit code is ${[...allowed].join(" or ")}`;
}

const numbersOf = (fault, reference) =>
  new Set([numberOf(fault), ...(reference.exitCode !== 0 ? [reference.exitCode] : [])]);

const same = (a, b) => a.exitCode === b.exitCode && a.output === b.output && a.ended === b.ended;

function failedRead(fault, reference, faulty) {
  const rule = exitCodeRule(numbersOf(fault, reference), faulty);
  if (rule) return rule;
  if (isPrefixThenWholeMessage(faulty.output, answerOf(reference), faulty.exitCode)) return "";
  return "after a failed read the output is a prefix of the answer, then the whole message of its exit code";
}

function failedWrite(fault, reference, faulty) {
  const writes = reference.calls.write;
  const number = fault.callNumber;
  if (number > writes) return "the failed write is not one of the run without it";
  const start = reference.writeStarts[number - 1];
  const end = number < writes ? reference.writeStarts[number] : reference.output.length;
  if (faulty.output.slice(0, start) !== reference.output.slice(0, start)) {
    return "the output keeps exactly what the writes before the failed one took";
  }
  const rest = faulty.output.slice(start);
  if (reference.exitCode !== 0 && number + MessageWrites > writes) {
    if (faulty.exitCode !== reference.exitCode)
      return "a failed write of the message keeps the run's exit code";
    if (rest === (fault.lasting ? "" : reference.output.slice(end))) return "";
    return fault.lasting
      ? "nothing follows a write that keeps failing"
      : "a failed write of the message drops its own bytes and no others";
  }
  const rule = exitCodeRule(numbersOf(fault, reference), faulty);
  if (rule) return rule;
  if (fault.lasting)
    return rest === "" ? "" : "nothing follows a write that keeps failing, not even the message";
  if (isWholeMessage(rest, faulty.exitCode)) return "";
  return "a failed write of the answer drops its bytes (never sent twice), and the whole message of the exit code follows";
}

function failedClose(fault, reference, faulty) {
  const rule = exitCodeRule(new Set([numberOf(fault)]), faulty);
  if (rule) return rule;
  const answer = reference.output;
  if (
    faulty.output.startsWith(answer) &&
    isWholeMessage(faulty.output.slice(answer.length), faulty.exitCode)
  ) {
    return "";
  }
  return "after a failed close the whole answer, then the whole message of its exit code";
}

function judgeOne(fault, reference, faulty) {
  if (changesNothing(fault)) {
    return same(faulty, reference) ? "" : "a call that is completed or retried changes nothing";
  }
  switch (fault.kind) {
    case "read":
      return failedRead(fault, reference, faulty);
    case "write":
      return failedWrite(fault, reference, faulty);
    case "fdstat": {
      const rule = exitCodeRule(new Set([OutputNotOpen]), faulty);
      if (rule) return rule;
      return faulty.output === "" ? "" : "nothing reaches an output whose device cannot be told";
    }
    case "close":
      return failedClose(fault, reference, faulty);
  }
  return `no rule for ${fault.kind}`;
}

function judgeSecond(first, second, reference, faulty) {
  if (first.kind === "fdstat" && second.kind === "close") {
    return same(faulty, reference)
      ? ""
      : "the close of an output whose device cannot be told changes nothing";
  }
  return judgeOne(second, reference, faulty);
}

// The host did to the fault's call what the fault asks, or every other rule
// would judge a run that never met it: a short read or write moved fewer
// bytes than it was offered, yet at least one (all of a single byte); one of
// no byte moved none.
function faultAsAsked(fault, fired, transfer) {
  if (!fired || fault.what === "fail" || !["read", "write"].includes(fault.kind)) return "";
  if (transfer === null) return "the fault's call came, and the host moved no bytes through it";
  const { offered, moved } = transfer;
  const figures = ` (${moved} of ${offered} bytes)`;
  if (fault.what === "none") return moved === 0 ? "" : `a transfer of no byte moved some${figures}`;
  const shortened = offered <= 1 ? moved === offered : moved > 0 && moved < offered;
  return shortened
    ? ""
    : `a short transfer moved fewer bytes than it was offered, and at least one${figures}`;
}

function brokenRule(clean, reference, faults, faulty, inputCut) {
  if (!faulty.ended) return `it must end by itself (${faulty.howItEnded})`;
  for (const [at, fault] of faults.entries()) {
    const rule = faultAsAsked(fault, faulty.fired[at], faulty.transferAtFault[at]);
    if (rule) return `the fault did not happen as asked: ${rule}`;
  }
  const last = faults.length - 1;
  if (last === 0 && faulty.fired[0] && endsTheInput(faults[0])) {
    return same(faulty, inputCut)
      ? ""
      : "a read that ends the input gives the run of the input cut there";
  }
  const whole = last > 0 && endsTheInput(faults[0]) ? reference : clean;
  if (faulty.exitCode === 0 && (faulty.output !== whole.output || whole.exitCode !== 0)) {
    return "it exits 0 although its output is not the whole answer";
  }
  if (!faulty.fired[last])
    return same(faulty, reference) ? "" : "a fault that no call reached changes nothing";
  if (last === 0 || !faulty.fired[0]) return judgeOne(faults[last], clean, faulty);
  return judgeSecond(faults[0], faults[last], reference, faulty);
}

function describe(faults) {
  return faults
    .map(
      (f) =>
        `call ${f.callNumber} of kind ${f.kind} ${
          f.what === "fail"
            ? `fails with ${f.errno}`
            : f.what === "short"
              ? "moves half its bytes"
              : "moves no byte"
        }${f.lasting ? ", and so does every later one" : ""}`,
    )
    .join("; and ");
}

// Each error once and from then on (an interruption never lasts); a short
// transfer and one of no byte once and from then on where the call moves bytes.
function faultsOf(kind, errors, transfers) {
  const faults = [];
  for (const lasting of [false, true]) {
    for (const errno of errors) {
      if (!(lasting && errno === Interrupted)) faults.push({ kind, what: "fail", errno, lasting });
    }
    if (transfers) {
      faults.push({ kind, what: "short", lasting });
      faults.push({ kind, what: "none", lasting });
    }
  }
  return faults;
}

const failuresOf = (kind, errors) =>
  errors.map((errno) => ({ kind, what: "fail", errno, lasting: false }));

const ReadFaultsOfPairs = [
  { kind: "read", what: "short", lasting: false },
  ...failuresOf("read", [Interrupted, WasiNumber.IO]),
];
const WriteFaultsOfPairs = [
  { kind: "write", what: "fail", errno: WasiNumber.NOSPC, lasting: false },
  { kind: "write", what: "none", lasting: false },
  { kind: "write", what: "fail", errno: WasiNumber.PIPE, lasting: true },
];

class Injection {
  runs = 0;
  broken = [];
  started = performance.now();

  run(setting, faults, input) {
    this.runs++;
    return run(setting, faults, input);
  }

  judge(setting, clean, reference, faults, faulty) {
    const last = faults.length - 1;
    const endedInput = endsTheInput(faults[last]) && faulty.fired[last];
    const cut = endedInput
      ? this.run(setting, [], setting.input.subarray(0, faulty.inputAtFault[last]))
      : null;
    const rule = brokenRule(clean, reference, faults, faulty, cut);
    if (!rule) return;
    const shown = (o) => `exit ${o.exitCode}, ${JSON.stringify(o.output)}`;
    this.broken.push(
      `${setting.name}: ${describe(faults)}: ${rule}; without the faults ${shown(clean)}, with them ${shown(faulty)}`,
    );
  }

  singles(faultsFor) {
    for (const setting of Settings) {
      const clean = this.run(setting, []);
      for (const fault of faultsFor()) {
        for (let k = 1; k <= clean.calls[fault.kind]; k++) {
          const placed = { ...fault, callNumber: k };
          this.judge(setting, clean, clean, [placed], this.run(setting, [placed]));
        }
      }
    }
  }

  pairs(firsts, seconds) {
    for (const setting of Settings) {
      const clean = this.run(setting, []);
      for (const first of firsts) {
        for (let k = 1; k <= clean.calls[first.kind]; k++) {
          const one = { ...first, callNumber: k };
          const reference = this.run(setting, [one]);
          this.judge(setting, clean, clean, [one], reference);
          for (const second of seconds) {
            for (let j = 1; j <= reference.calls[second.kind]; j++) {
              const two = { ...second, callNumber: j };
              this.judge(setting, clean, reference, [one, two], this.run(setting, [one, two]));
            }
          }
        }
      }
    }
  }

  report(t) {
    const seconds = ((performance.now() - this.started) / 1000).toFixed(2);
    t.diagnostic(`${this.runs} runs in ${seconds} s, ${this.broken.length} broke a rule`);
    assert.deepEqual(this.broken.slice(0, 25), [], `${this.broken.length} runs broke a rule`);
  }
}

test("runs without a fault give the known answers", () => {
  for (const setting of Settings) {
    const clean = run(setting, []);
    assert.equal(clean.exitCode, setting.exitCode, setting.name);
    if (setting.exitCode === 0) assert.equal(clean.output, setting.answer, setting.name);
    else assert.ok(clean.output.startsWith(setting.answer), setting.name);
  }
});

test("reads that fail, deliver part or deliver nothing", (t) => {
  const injection = new Injection();
  injection.singles(() => faultsOf("read", AllErrors, true));
  injection.report(t);
});

test("writes that fail, take part or take nothing", (t) => {
  const injection = new Injection();
  injection.singles(() => faultsOf("write", AllErrors, true));
  injection.report(t);
});

// A run that goes well closes nothing (ending the streams makes no
// fd_close on WASI): the output is closed only after its device query fails,
// and that close then fails with each error.
test("device queries that fail, and closes after them that fail", (t) => {
  const injection = new Injection();
  injection.singles(() => faultsOf("fdstat", AllErrors, false));
  injection.pairs(failuresOf("fdstat", [WasiNumber.IO]), failuresOf("close", AllErrors));
  injection.report(t);
});

test("a read then a write misbehave", (t) => {
  const injection = new Injection();
  injection.pairs(ReadFaultsOfPairs, WriteFaultsOfPairs);
  injection.report(t);
});
