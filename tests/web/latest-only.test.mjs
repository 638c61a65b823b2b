// The page's coalescing of updates: one run at a time, the latest request
// next, a run that a later request overtook told so, and a burst of
// requests made into one run.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { latestOnly } from "../../web/src/latest-only.js";

// Work whose runs end only when the test lets them; records each run and
// whether it was overtaken when it ended.
function heldWork() {
  const runs = [];
  let inFlight = 0;
  let most = 0;
  const work = (overtaken) => {
    inFlight++;
    most = Math.max(most, inFlight);
    return new Promise((done) => {
      runs.push({
        finish: () => {
          inFlight--;
          runs.at(-1).overtaken = overtaken();
          done();
        },
      });
    });
  };
  return { work, runs, most: () => most };
}

const turn = () => new Promise((done) => setImmediate(done));

describe("the latest request only", () => {
  test("a request while a run is held makes one more run, the held one overtaken", async () => {
    const held = heldWork();
    const request = latestOnly(held.work);
    const settled = request();
    await turn();
    for (let i = 0; i < 5; i++) request();
    await turn();
    assert.equal(held.runs.length, 1);
    held.runs[0].finish();
    await turn();
    assert.equal(held.runs.length, 2);
    held.runs[1].finish();
    await settled;
    assert.deepEqual(
      held.runs.map((run) => run.overtaken),
      [true, false],
    );
    assert.equal(held.most(), 1);
  });

  test("a burst of requests in one task is one run", async () => {
    let runs = 0;
    const request = latestOnly(async () => {
      runs++;
    });
    let settled;
    for (let i = 0; i < 1000; i++) settled = request();
    await settled;
    assert.equal(runs, 1);
  });

  test("busy at each request, idle once no run is due", async () => {
    const events = [];
    const request = latestOnly(async () => events.push("run"), {
      onBusy: () => events.push("busy"),
      onIdle: () => events.push("idle"),
    });
    await request();
    await request();
    assert.deepEqual(events, ["busy", "run", "idle", "busy", "run", "idle"]);
  });

  test("a later request aborts the run's signal at once; the next run's is fresh", async () => {
    const signals = [];
    let release;
    const request = latestOnly((overtaken, signal) => {
      signals.push(signal);
      // Work that waits on something that never ends, but for its signal.
      if (signals.length === 1)
        return new Promise((done) => signal.addEventListener("abort", () => done()));
      return new Promise((done) => (release = done));
    });
    const settled = request();
    await turn();
    assert.equal(signals[0].aborted, false);
    request();
    assert.equal(signals[0].aborted, true, "aborted by the request itself, not later");
    await turn();
    assert.equal(signals.length, 2);
    assert.equal(signals[1].aborted, false);
    release();
    await settled;
    assert.equal(signals[1].aborted, false);
  });
});
