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
import { readFileSync } from "node:fs";

import {
  codeSectionStart,
  endAfterTrap,
  handBackTraps,
  isTrap,
  MostTrapsInARow,
  TrapsExhaustedExitCode,
} from "../web/src/program/traps.js";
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

export function compileProgram(path) {
  const bytes = readFileSync(path);
  return { module: new WebAssembly.Module(bytes), codeStart: codeSectionStart(bytes) };
}

export function runInstance(program, args, fds, closed = new Set()) {
  // proc_exit ends the module's call by throwing this; the code is the run's.
  const exitSignal = Symbol("proc_exit");
  let exitCode = 0;
  const wasi = new WASI({ version: "preview1", args, env: {}, ...fds });
  const imports = wasi.getImportObject();
  closeDescriptors(imports.wasi_snapshot_preview1, closed);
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
  const unended = handBackTraps(trap, (caught) =>
    run(() => endAfterTrap(instance, caught, program.codeStart)),
  );
  if (unended) {
    process.stderr.write(
      `wasi-run: the module trapped ${MostTrapsInARow} times while ending its run: ${unended.message}\n`,
    );
    return TrapsExhaustedExitCode;
  }
  return exitCode;
}
