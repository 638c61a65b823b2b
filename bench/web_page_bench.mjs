// The page in headless chromium, measured, not tested: the time from the
// start of loading to the first answer shown (a fresh browser context each
// time, so nothing is cached), and the time of one run of the program
// inside the page (a fresh instance of the compiled module, its standard
// streams in memory) and of one whole update (the run, the bytes and the
// picture). Beside the first answer, in the same run, its floor: the first
// paint of the page's own HTML and CSS with no script, served alike. The
// page's first paint comes with its first answer (nothing is drawn before),
// so the ratio of the two first paints is what the program costs the page.
// Prints the median, the smallest and the largest of each.
//   node bench/web_page_bench.mjs [LOADS] [RUNS]
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import process from "node:process";

import { serveFolder } from "../tools/serve-web.mjs";
import { PAGE_DIR, startBrowser, startServer } from "../tests/web/browser-support.mjs";

const [loads = 15, runs = 300] = process.argv.slice(2).map(Number);

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const f = (v) => `${v.toFixed(2)} ms`;
  return `median ${f(median)}  (min ${f(sorted[0])}, max ${f(sorted.at(-1))}, n = ${sorted.length})`;
}

// The page's HTML and CSS with its scripts taken out, in a folder of its
// own, marked ready as the script would mark it once it has answered.
function floorFolder() {
  const folder = mkdtempSync(join(tmpdir(), "segments-floor-"));
  const html = readFileSync(join(PAGE_DIR, "index.html"), "utf8")
    .replace(/<script[^>]*><\/script>/g, "")
    .replace(/<link rel="preload"[^>]*>/g, "")
    .replace("<html ", "<html data-ready ");
  writeFileSync(join(folder, "index.html"), html);
  copyFileSync(join(PAGE_DIR, "style.css"), join(folder, "style.css"));
  return folder;
}

// { answer, paint } of one load in a fresh context: when the first answer
// was shown (null with no script) and when the first contentful paint came.
async function firstLoad(browser, url, withAnswer) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  const handle = await page.waitForFunction((withAnswer) => {
    const time = (name) => performance.getEntriesByName(name)[0]?.startTime;
    const paint = time("first-contentful-paint");
    const answer = withAnswer ? time("segments-first-answer") : null;
    return paint !== undefined && answer !== undefined && { answer, paint };
  }, withAnswer);
  const times = await handle.jsonValue();
  await context.close();
  return times;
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
    // The page keeps only its latest timings; an observer sees them all.
    const durations = { "segments-run": [], "segments-update": [] };
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) durations[entry.name]?.push(entry.duration);
    });
    observer.observe({ type: "measure" });
    for (let i = 0; i < count; i++) {
      const before = answer.dataset.input;
      field.value = String((i % 7) - 3);
      field.dispatchEvent(new Event("input"));
      // Each value differs from the one before, so each gives a new answer.
      while (answer.dataset.input === before) await new Promise((done) => setTimeout(done, 0));
    }
    await new Promise((done) => setTimeout(done, 0));
    observer.disconnect();
    return { run: durations["segments-run"], update: durations["segments-update"] };
  }, count);
}

const served = await startServer();
const floorDir = floorFolder();
const floor = await serveFolder(floorDir);
const browser = await startBrowser();
try {
  const answered = [];
  const floors = [];
  // Taken in turns, so that both see the same machine.
  for (let i = 0; i < loads; i++) {
    answered.push(await firstLoad(browser, served.url, true));
    floors.push(await firstLoad(browser, floor.url, false));
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const paints = answered.map((l) => l.paint);
  const floorPaints = floors.map((l) => l.paint);
  const { run, update } = await runTimings(browser, served.url, runs);
  process.stdout.write(
    `page load to first answer:          ${summary(answered.map((l) => l.answer))}\n`,
  );
  process.stdout.write(`page load to first paint (answered): ${summary(paints)}\n`);
  process.stdout.write(`floor, HTML and CSS, no script:      ${summary(floorPaints)}\n`);
  process.stdout.write(
    `first paint over its floor:          ${(median(paints) / median(floorPaints)).toFixed(2)}x (medians)\n`,
  );
  process.stdout.write(`one run of the program:              ${summary(run)}\n`);
  process.stdout.write(`one update (run, bytes, picture):    ${summary(update)}\n`);
} finally {
  await browser.close();
  served.server.close();
  floor.server.close();
  rmSync(floorDir, { recursive: true, force: true });
}
