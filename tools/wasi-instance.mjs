// One run of a WASI (preview 1) module under Node's own WASI, for the Node
// hosts of the module: the command-line runner (tools/wasi-run.mjs) and the
// batch runner (tests/batch/batch_runner.mjs). A trap is handed back to the
// module (web/src/program/traps.js), which writes its output and its
// run-time error message and exits.
//
// Exported functions:
//   compileProgram(path)
//       The module at `path`, compiled once: { module, codeStart }.
//   runInstance(program, args, fds, closed = new Set())
//       Runs a fresh instance of the compiled program with the arguments
//       `args` (the first is the program's name) and the host descriptors
//       fds = { stdin, stdout, stderr }; the standard descriptors in
//       `closed` are not open for the module (tools/wasi-closed-descriptors.mjs).
//       Returns the run's exit code.
//   hostFailureOf(error)
//       What kept the host from running the module, in words, when `error`
//       is such a failure (V8 could not reserve the module's memory; the
//       module's ending returned without exiting), else undefined. A runner
//       then exits with its own code (HostFailureExitCode, tools/wasi-run.mjs).
import { readFileSync } from "node:fs";

import { EndingReturnedError, runToExit } from "../web/src/program/host-loop.js";
import { codeSectionStart, MostTrapsInARow } from "../web/src/program/traps.js";
import { closeDescriptors } from "./wasi-closed-descriptors.mjs";

// `process` is the global one: importing "node:process" reads every property
// of it, process.stdin too, which puts descriptor 0 into non-blocking mode,
// and the module's reads would fail with EAGAIN instead of waiting. Nothing
// here may touch process.stdin.

// Node marks its WASI as experimental on standard error at every start;
// that line is not the module's, and would break the tests that check
// standard error byte by byte. Other warnings still show.
const emitWarning = process.emitWarning;
process.emitWarning = (warning, ...rest) => {
  const type = typeof rest[0] === "string" ? rest[0] : rest[0]?.type;
  if (type === "ExperimentalWarning" && /WASI/.test(String(warning))) return;
  emitWarning.call(process, warning, ...rest);
};
const { WASI } = await import("node:wasi");

// V8's words when it cannot reserve the memory of a new instance.
const MemoryNotReserved = /Cannot allocate Wasm memory|Out of memory/;

export function hostFailureOf(error) {
  if (error instanceof EndingReturnedError) return error.message;
  if (error instanceof RangeError && MemoryNotReserved.test(error.message)) {
    return "Node cannot reserve the module's memory (an address-space limit, ulimit -v, too low?)";
  }
  return undefined;
}

export function compileProgram(path) {
  const bytes = readFileSync(path);
  return { module: new WebAssembly.Module(bytes), codeStart: codeSectionStart(bytes) };
}

export function runInstance(program, args, fds, closed = new Set()) {
  // proc_exit ends the module's call by throwing this; the code is the run's.
  const exitSignal = Symbol("proc_exit");
  let exitedWith = 0;
  const wasi = new WASI({ version: "preview1", args, env: {}, ...fds });
  const imports = wasi.getImportObject();
  closeDescriptors(imports.wasi_snapshot_preview1, closed);
  imports.wasi_snapshot_preview1.proc_exit = (code) => {
    exitedWith = code;
    throw exitSignal;
  };
  const instance = new WebAssembly.Instance(program.module, imports);
  const { exitCode, unendedTrap } = runToExit(instance, program.codeStart, {
    start: () => wasi.start(instance),
    exitCodeOf: (error) => (error === exitSignal ? exitedWith : undefined),
  });
  if (unendedTrap) {
    process.stderr.write(
      `wasi-run: the module trapped ${MostTrapsInARow} times while ending its run: ${unendedTrap.message}\n`,
    );
  }
  return exitCode;
}
