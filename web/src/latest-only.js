// Runs a piece of work for the latest of a stream of requests, one at a
// time: a request while the work runs marks that run overtaken, aborts it
// and asks for one more run once it ends; any number of requests in between
// make one.

// `work(overtaken, signal)` is async; `overtaken()` tells it, at any of its
// awaits, that a later request came and its result is no longer wanted, and
// `signal` (an AbortSignal) is aborted at that moment, so that work which
// waits on something else (a worker, a timer) can stop waiting at once. It
// must not throw. `onBusy()` is called at each request, `onIdle()` when no
// run is due.
export function latestOnly(work, { onBusy = () => {}, onIdle = () => {} } = {}) {
  let requested = 0;
  let done = 0;
  let draining = null;
  let running = null;

  async function drain() {
    // Requests of the same task (a burst of events) make one run.
    await Promise.resolve();
    while (done !== requested) {
      const wanted = requested;
      running = new AbortController();
      await work(() => wanted !== requested, running.signal);
      running = null;
      done = wanted;
    }
    draining = null;
    onIdle();
  }

  // Resolves once no run is due.
  return function request() {
    requested++;
    running?.abort();
    onBusy();
    draining = draining ?? drain();
    return draining;
  };
}
