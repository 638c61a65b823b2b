// Runs the program module once per input, in a fresh instance (a WASI
// command starts only once): standard input is the input's bytes, standard
// output and error are in-memory files, whose bytes come back with the exit
// code. Output to a file is the program's ordinary case (it writes when it
// ends), the same bytes that the native program writes to a pipe or file.

import { File, OpenFile, WASI, WASIProcExit } from "@bjorn3/browser_wasi_shim";
import { runToExit } from "./program/host-loop.js";
import { codeSectionStart } from "./program/traps.js";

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

// A loader of the program at `url`: the first call loads it, later calls
// get the same load, and a load that failed (a 503, a dropped connection)
// is forgotten, so that the next call tries again.
export function programLoader(url) {
  let loading = null;
  return () => {
    loading =
      loading ??
      loadProgram(url).catch((error) => {
        loading = null;
        throw error;
      });
    return loading;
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
  const { exitCode } = runToExit(instance, program.codeStart, {
    start: () => wasi.start(instance),
    exitCodeOf,
  });
  return { stdout: stdout.data, stderr: stderr.data, exitCode };
}
