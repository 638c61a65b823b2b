// Runs the program module once per input, in a fresh instance (a WASI
// command starts only once): standard input is the input's bytes, standard
// output and error are in-memory files, whose bytes come back with the exit
// code. Output to a file is the program's ordinary case (it writes when it
// ends), the same bytes that the native program writes to a pipe or file.

import { File, OpenFile, WASI, WASIProcExit } from "@bjorn3/browser_wasi_shim";
import {
  codeSectionStart,
  endAfterTrap,
  handBackTraps,
  isTrap,
  TrapsExhaustedExitCode,
} from "./program/traps.js";

// The compiled module and where its code section starts, which a trap's
// location is counted from.
export async function loadProgram(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  return {
    module: await WebAssembly.compile(bytes),
    codeStart: codeSectionStart(bytes),
  };
}

// Runs `call` on the instance: { exitCode } when the module exits, { trap }
// when it traps; any other error is the host's and goes on up.
function outcomeOf(call) {
  try {
    return { exitCode: call() };
  } catch (error) {
    if (error instanceof WASIProcExit) return { exitCode: error.code };
    if (isTrap(error)) return { trap: error };
    throw error;
  }
}

// A trap is handed back to the instance, which writes its output and the
// run-time error message and exits, as the native program does after a
// processor fault.
function exitCodeAfterTraps(instance, first, codeStart) {
  let exitCode = TrapsExhaustedExitCode;
  const endOnce = (trap) => {
    const outcome = outcomeOf(() => endAfterTrap(instance, trap, codeStart));
    if (outcome.exitCode === undefined && !outcome.trap) {
      throw new Error("the program went on after a trap", { cause: trap });
    }
    if (!outcome.trap) exitCode = outcome.exitCode;
    return outcome.trap ?? null;
  };
  handBackTraps(first, endOnce);
  return exitCode;
}

// { stdout, stderr, exitCode } of one run on `input` (a Uint8Array), with
// `args` as the command line (the program's name first).
export async function runProgram(program, input, args = ["segments"]) {
  const stdin = new File(input, { readonly: true });
  const stdout = new File([]);
  const stderr = new File([]);
  const wasi = new WASI(
    args,
    [],
    [new OpenFile(stdin), new OpenFile(stdout), new OpenFile(stderr)],
  );
  const instance = await WebAssembly.instantiate(program.module, {
    wasi_snapshot_preview1: wasi.wasiImport,
  });
  const started = outcomeOf(() => wasi.start(instance));
  const exitCode = started.trap
    ? exitCodeAfterTraps(instance, started.trap, program.codeStart)
    : started.exitCode;
  return { stdout: stdout.data, stderr: stderr.data, exitCode };
}
