// Runs the program module once per input, in a fresh instance (a WASI
// command starts only once): standard input is the input's bytes, standard
// output and error are in-memory files, whose bytes come back with the exit
// code. Output to a file is the program's ordinary case (it writes when it
// ends), the same bytes that the native program writes to a pipe or file.

import { File, OpenFile, WASI, WASIProcExit } from "@bjorn3/browser_wasi_shim";
import { runToExit } from "./program/host-loop.js";
import { codeSectionStart } from "./program/traps.js";

// The compiled module and where its code section starts, which a trap's
// location is counted from. The module is small: compiled at once, on the
// page's own thread, so that the first answer comes before the first paint.
export function compileProgram(bytes) {
  return { module: new WebAssembly.Module(bytes), codeStart: codeSectionStart(bytes) };
}

// A loader of the program from `bytes()`: the first call compiles it, later
// calls get the same program, and a compilation that failed (no memory) is
// forgotten, so that the next call tries again.
export function programLoader(bytes) {
  let program = null;
  return () => {
    program = program ?? compileProgram(bytes());
    return program;
  };
}

// The shim's proc_exit throws WASIProcExit, with the module's exit code.
const exitCodeOf = (error) => (error instanceof WASIProcExit ? error.code : undefined);

// { stdout, stderr, exitCode } of one run on `input` (a Uint8Array), with
// `args` as the command line (the program's name first). A trap is handed
// back to the module (web/src/program/host-loop.js); a module whose ending
// returns without exiting makes this throw (EndingReturnedError); one whose
// ending traps every time exits TrapsExhaustedExitCode, as under Node.
export async function runProgram(program, input, args = ["segments"]) {
  return runInstance(program, input, args, (imports) =>
    WebAssembly.instantiate(program.module, imports),
  );
}

// runProgram at once, on a new instance made in place: the page's first
// answer, which must not wait for another task.
export function runProgramNow(program, input, args = ["segments"]) {
  return runInstance(
    program,
    input,
    args,
    (imports) => new WebAssembly.Instance(program.module, imports),
  );
}

// One run on the instance that `instantiate(imports)` makes; a promise
// where that gives one, else the result itself.
function runInstance(program, input, args, instantiate) {
  const stdin = new File(input, { readonly: true });
  const stdout = new File([]);
  const stderr = new File([]);
  const wasi = new WASI(
    args,
    [],
    [new OpenFile(stdin), new OpenFile(stdout), new OpenFile(stderr)],
  );
  const run = (instance) => {
    const { exitCode } = runToExit(instance, program.codeStart, {
      start: () => wasi.start(instance),
      exitCodeOf,
    });
    return { stdout: stdout.data, stderr: stderr.data, exitCode };
  };
  const instance = instantiate({ wasi_snapshot_preview1: wasi.wasiImport });
  return instance instanceof Promise ? instance.then(run) : run(instance);
}
