// The page in headless chromium, measured, not tested: the time from the
// start of loading to the first answer shown (a fresh browser context each
// time, so nothing is cached), and the time of one run of the program
// inside the page (a fresh instance of the compiled module, its standard
// streams in memory) and of one whole update (the run, the bytes and the
// picture). Prints the median, the smallest and the largest of each.
//   node bench/web_page_bench.mjs [LOADS] [RUNS]
import process from "node:process";

import { startBrowser, startServer } from "../tests/web/browser-support.mjs";

const [loads = 15, runs = 300] = process.argv.slice(2).map(Number);

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const f = (v) => `${v.toFixed(2)} ms`;
  return `median ${f(median)}  (min ${f(sorted[0])}, max ${f(sorted.at(-1))}, n = ${sorted.length})`;
}

async function timeToFirstAnswer(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  const handle = await page.waitForFunction(
    () => performance.getEntriesByName("segments-first-answer")[0]?.startTime,
  );
  const ms = await handle.jsonValue();
  await context.close();
  return ms;
}

// Changes field A x `count` times, waiting for each answer, and returns the
// page's own timings of the runs and updates that followed. The browser
// gives those times to 0.1 ms only (timer coarsening), hence medians.
async function runTimings(browser, url, count) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector("#answer[data-input]");
  return page.evaluate(async (count) => {
    const field = document.getElementById("ax");
    const answer = document.getElementById("answer");
    performance.clearMeasures();
    for (let i = 0; i < count; i++) {
      const before = answer.dataset.input;
      field.value = String((i % 7) - 3);
      field.dispatchEvent(new Event("input"));
      // Each value differs from the one before, so each gives a new answer.
      while (answer.dataset.input === before) await new Promise((done) => setTimeout(done, 0));
    }
    const durations = (name) => performance.getEntriesByName(name).map((e) => e.duration);
    return { run: durations("segments-run"), update: durations("segments-update") };
  }, count);
}

const served = await startServer();
const browser = await startBrowser();
try {
  const firsts = [];
  for (let i = 0; i < loads; i++) firsts.push(await timeToFirstAnswer(browser, served.url));
  const { run, update } = await runTimings(browser, served.url, runs);
  process.stdout.write(`page load to first answer:       ${summary(firsts)}\n`);
  process.stdout.write(`one run of the program:          ${summary(run)}\n`);
  process.stdout.write(`one update (run, bytes, picture): ${summary(update)}\n`);
} finally {
  await browser.close();
  served.server.close();
}
