// One run of a WASI (preview 1) module under Node's own WASI, for the Node
// hosts of the module: the command-line runner (tools/wasi-run.mjs) and the
// batch runner (tests/batch/batch_runner.mjs). A trap is handed back to the
// module (web/src/program/traps.js), which writes its output and its
// run-time error message and exits.
//
// Exported functions:
//   compileProgram(path)
//       The module at `path`, compiled once: { module, codeStart }.
//   runInstance(program, args, fds)
//       Runs a fresh instance of the compiled program with the arguments
//       `args` (the first is the program's name) and the host descriptors
//       fds = { stdin, stdout, stderr }; returns the run's exit code.
import { readFileSync } from "node:fs";

import { codeSectionStart, endAfterTrap, isTrap } from "../web/src/program/traps.js";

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

// A trap while the module ends its run (its ending faults in turn) is
// handed back again, as a native fault during the ending starts the ending
// over with the new fault; the units already finalised are not run twice.
// A bound keeps an ending that traps every time from looping for ever.
const MostTrapsInARow = 16;
const TrapsExhaustedExitCode = 255;

export function compileProgram(path) {
  const bytes = readFileSync(path);
  return { module: new WebAssembly.Module(bytes), codeStart: codeSectionStart(bytes) };
}

export function runInstance(program, args, fds) {
  // proc_exit ends the module's call by throwing this; the code is the run's.
  const exitSignal = Symbol("proc_exit");
  let exitCode = 0;
  const wasi = new WASI({ version: "preview1", args, env: {}, ...fds });
  const imports = wasi.getImportObject();
  imports.wasi_snapshot_preview1.proc_exit = (code) => {
    exitCode = code;
    throw exitSignal;
  };
  const instance = new WebAssembly.Instance(program.module, imports);

  function run(call) {
    try {
      call();
      return null;
    } catch (error) {
      if (error === exitSignal) return null;
      if (isTrap(error)) return error;
      throw error;
    }
  }

  let trap = run(() => {
    exitCode = wasi.start(instance) ?? 0;
  });
  for (let count = 0; trap; count++) {
    if (count === MostTrapsInARow) {
      process.stderr.write(`wasi-run: the module trapped ${count} times while ending its run: ${trap.message}\n`);
      return TrapsExhaustedExitCode;
    }
    const caught = trap;
    trap = run(() => endAfterTrap(instance, caught, program.codeStart));
  }
  return exitCode;
}
