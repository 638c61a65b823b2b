// The body of tools/wasi-run.mjs, imported once SIGUSR1 is set up. A failure
// of the host (hostFailureOf in tools/wasi-instance.mjs) goes up as an error
// whose `hostFailure` says it in words.
import { basename } from "node:path";

import { closedDescriptors, ClosedDescriptorsVariable } from "./wasi-closed-descriptors.mjs";
import { compileProgram, hostFailureOf, runInstance } from "./wasi-instance.mjs";

const [modulePath, ...args] = process.argv.slice(2);
if (!modulePath) {
  process.stderr.write("usage: node tools/wasi-run.mjs MODULE.wasm [ARGS...]\n");
  process.exit(2);
}
let closed;
try {
  closed = closedDescriptors(process.env[ClosedDescriptorsVariable]);
} catch (error) {
  process.stderr.write(`wasi-run: ${error.message}\n`);
  process.exit(2);
}

// A module that can't be read or is no WebAssembly is a failure of the host.
function loadedModule(path) {
  try {
    return compileProgram(path);
  } catch (error) {
    const why = error.code
      ? `cannot read it (${error.code})`
      : `no WebAssembly module (${error.message})`;
    // tools/wasi-run.mjs says it in one line, and ends with its own code.
    throw Object.assign(new Error(why), { hostFailure: `${path}: ${why}` });
  }
}

const program = loadedModule(modulePath);
try {
  process.exitCode = runInstance(
    program,
    [basename(modulePath), ...args],
    { stdin: 0, stdout: 1, stderr: 2 },
    closed,
  );
} catch (error) {
  // tools/wasi-run.mjs says it in one line, and ends with its own code.
  const failure = hostFailureOf(error);
  if (failure === undefined) throw error;
  throw Object.assign(new Error(failure), { hostFailure: failure });
}
