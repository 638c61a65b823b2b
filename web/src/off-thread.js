// Runs the program in a worker (run-worker.js), so that a long input keeps
// the page responsive while it runs. The page runs one input at a time, so
// one worker serves all, started at the first long input and sent the
// module the page compiled, which it never fetches or compiles again. A run
// that a later input overtakes stops the worker (it may be deep in a run
// of megabytes, or stalled), and the next long input starts a new one.

const WORKER_URL = "run-worker.js";
let worker = null;
let runs = 0;

// The page's policy takes script URLs only through a Trusted Types policy of
// its own, which admits this one file. A policy's name is taken once only.
let scriptUrls = null;

function workerUrl() {
  if (!globalThis.trustedTypes) return WORKER_URL;
  scriptUrls =
    scriptUrls ??
    trustedTypes.createPolicy("segments-worker", {
      createScriptURL: (url) => {
        if (url !== WORKER_URL) throw new TypeError(`${url}: not the program's worker`);
        return url;
      },
    });
  return scriptUrls.createScriptURL(WORKER_URL);
}

function startedWorker() {
  worker = worker ?? new Worker(workerUrl(), { type: "module" });
  return worker;
}

function stopWorker(target) {
  target.terminate();
  if (worker === target) worker = null;
}

// { stdout, stderr, exitCode } of one run of `program` (compileProgram's, web/src/run.js) on
// `input`, as runProgram gives; `signal` aborted stops the run and rejects
// with an AbortError.
export function runOffThread(program, input, signal) {
  const target = startedWorker();
  const id = ++runs;
  return new Promise((done, fail) => {
    const settle = () => {
      target.removeEventListener("message", onMessage);
      target.removeEventListener("error", onError);
      signal?.removeEventListener("abort", onAbort);
    };
    const onMessage = ({ data }) => {
      if (data.id !== id) return;
      settle();
      if (data.error !== undefined) fail(new Error(data.error));
      else done(data.result);
    };
    const onError = (event) => {
      settle();
      // A worker that failed to start or broke is started afresh next time.
      stopWorker(target);
      fail(new Error(event.message || "the program's worker failed"));
    };
    const onAbort = () => {
      settle();
      stopWorker(target);
      fail(new DOMException("a later input overtook the run", "AbortError"));
    };
    if (signal?.aborted) return onAbort();
    target.addEventListener("message", onMessage);
    target.addEventListener("error", onError);
    signal?.addEventListener("abort", onAbort);
    // A copy goes, so that the page keeps its own bytes.
    const copy = input.slice();
    const { module, codeStart } = program;
    target.postMessage({ id, module, codeStart, input: copy }, [copy.buffer]);
  });
}
