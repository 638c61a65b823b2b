// Runs a WASI (preview 1) module under Node's own WASI, as a native program
// runs: standard input, output and error are descriptors 0, 1 and 2, the
// arguments follow the module's path, and the module's exit code is the
// process's. A trap is handed back to the module (tools/wasi-instance.mjs).
//   node tools/wasi-run.mjs MODULE.wasm [ARGS...]
// A standard descriptor that was closed when Node started reaches Node as
// /dev/null; SEGMENTS_CLOSED_DESCRIPTORS=0,1 (any of 0, 1 and 2, as the
// starter closed them) gives the module those descriptors not open instead
// (tools/wasi-closed-descriptors.mjs). Like the rest of Node's environment,
// the variable does not reach the module, whose environment is empty.
import { basename } from "node:path";

import { closedDescriptors, ClosedDescriptorsVariable } from "./wasi-closed-descriptors.mjs";
import { compileProgram, runInstance } from "./wasi-instance.mjs";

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

const program = compileProgram(modulePath);
process.exitCode = runInstance(
  program,
  [basename(modulePath), ...args],
  { stdin: 0, stdout: 1, stderr: 2 },
  closed,
);
