// Runs a WASI (preview 1) module under Node's own WASI, as a native program
// runs: standard input, output and error are descriptors 0, 1 and 2, the
// arguments follow the module's path, and the module's exit code is the
// process's. A trap is handed back to the module (tools/wasi-instance.mjs).
//   tools/wasi-run MODULE.wasm [ARGS...]
// tools/wasi-run starts this file under a Node that never opens its
// inspector on SIGUSR1; what follows on SIGUSR1 is for a Node that starts
// this file itself (node tools/wasi-run.mjs), which has a window of its own.
// A standard descriptor that was closed when Node started reaches Node as
// /dev/null; SEGMENTS_CLOSED_DESCRIPTORS=0,1 (any of 0, 1 and 2, as the
// starter closed them) gives the module those descriptors not open instead
// (tools/wasi-closed-descriptors.mjs). Like the rest of Node's environment,
// the variable does not reach the module, whose environment is empty.
//
// SIGUSR1 ends the run by that signal, as it ends the native program, and
// never opens Node's inspector (below). Where the host
// cannot run the module (V8 cannot reserve its memory under an address-space
// limit, or its ending returns without exiting), the runner says so in one
// line on standard error and exits with HostFailureExitCode, a code that no
// run-time error of the module gives.
import inspector from "node:inspector";

// Nothing but Node's own modules comes in before the signal is set up and
// the runner can say why it stops: under a descriptor limit of 19 (Node 20)
// Node opens this file and no other; with fewer, Node fails before any
// script runs (a stack trace and exit 1 at 18, a crash below). The rest of
// the runner (tools/wasi-run-main.mjs) comes in after.

// A run-time error of the module gives 0 to 133 (the low 8 bits of a Linux
// error number), 100 to 106 and 200 to 229 (the runtime's own numbers), 255
// (a WASI error with no Linux number, or an ending that traps every time),
// or 134 (a trap with no handler): 250 is none of them.
const HostFailureExitCode = 250;

// SIGUSR1 ends the run as it ends a native program, by the signal itself
// (status 128 + 10 in a shell), and never opens Node's inspector, which
// would listen on 127.0.0.1:9229 with no authentication. Node starts its
// inspector on SIGUSR1 through a handler of its own. A listener replaces
// that handler, and removing the last listener leaves the signal's default
// action, which ends the process at once, also while the module runs (Node
// runs no JavaScript then, so no listener could). Between Node's start and
// this point (30 to 80 ms) Node's handler is still in place, and Node 20 has
// no flag to turn it off: a signal then opens the inspector, which listens
// (and says so on standard error) until the lines below close it, before
// the module is read; the signal then ends the run as it would have.
const signal = "SIGUSR1";

// Node's own handler gives way to the default action.
function restoreDefaultAction() {
  const listener = () => {};
  process.on(signal, listener);
  process.off(signal, listener);
}

// An inspector asked for on the command line is the developer's own.
const inspectAsked = [...process.execArgv, process.env.NODE_OPTIONS ?? ""].some((flag) =>
  /--inspect/.test(flag),
);

restoreDefaultAction();
if (!inspectAsked && inspector.url() !== undefined) {
  inspector.close();
  process.kill(process.pid, signal);
}

const DescriptorsExhausted = new Set(["EMFILE", "ENFILE"]);

try {
  await import("./wasi-run-main.mjs");
} catch (error) {
  const failure = DescriptorsExhausted.has(error?.code)
    ? `Node has too few descriptors to load the runner: ${error.message}`
    : error?.hostFailure;
  if (failure === undefined) throw error;
  process.stderr.write(`wasi-run: ${failure}\n`);
  process.exitCode = HostFailureExitCode;
}
