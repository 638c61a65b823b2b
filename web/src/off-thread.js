// Runs the program in a worker (run-worker.js), so that a long input keeps
// the page responsive while it runs. The page runs one input at a time, so
// one worker serves all, started at the first long input.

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

// { stdout, stderr, exitCode } of one run on `input`, as runProgram gives.
export function runOffThread(input) {
  const target = startedWorker();
  const id = ++runs;
  return new Promise((done, fail) => {
    const onMessage = ({ data }) => {
      if (data.id !== id) return;
      target.removeEventListener("message", onMessage);
      target.removeEventListener("error", onError);
      if (data.error !== undefined) fail(new Error(data.error));
      else done(data.result);
    };
    const onError = (event) => {
      target.removeEventListener("message", onMessage);
      target.removeEventListener("error", onError);
      // A worker that failed to start or broke is started afresh next time.
      worker = null;
      fail(new Error(event.message || "the program's worker failed"));
    };
    target.addEventListener("message", onMessage);
    target.addEventListener("error", onError);
    // A copy goes, so that the page keeps its own bytes.
    const copy = input.slice();
    target.postMessage({ id, input: copy }, [copy.buffer]);
  });
}
