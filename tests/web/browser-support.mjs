// What the browser test and the page benchmark share: the built page served
// on 127.0.0.1, Debian's chromium driven by playwright-core, and the native
// program to compare with.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import process from "node:process";
import { after, before, beforeEach } from "node:test";

import { chromium } from "playwright-core";

import { serveFolder } from "../../tools/serve-web.mjs";

export const PAGE_DIR = process.env.SEGMENTS_WEB_DIR ?? "build/web";
const CHROMIUM = process.env.SEGMENTS_CHROMIUM ?? "/usr/bin/chromium";

// The system's browser, never one that a package downloads. As root,
// chromium runs only without its sandbox.
export async function startBrowser() {
  const args = process.getuid?.() === 0 ? ["--no-sandbox"] : [];
  return chromium.launch({ executablePath: CHROMIUM, args, headless: true });
}

// Watches a page: every Content-Security-Policy violation, and every run of
// the program it starts. The browser tests fail on any violation. A test may
// hold the next run back (`holdNextRun()` in the page, `releaseRun()` lets
// it go) or make it fail (`failNextRun()`).
function pageWatch() {
  window.cspViolations = [];
  document.addEventListener("securitypolicyviolation", (event) =>
    window.cspViolations.push(`${event.violatedDirective}: ${event.blockedURI}`),
  );
  window.programRuns = { started: 0, finished: 0, inFlight: 0, mostInFlight: 0 };
  let hold = null;
  let fail = false;
  window.holdNextRun = () => {
    hold = new Promise((done) => (window.releaseRun = done));
  };
  window.failNextRun = () => (fail = true);
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async function (...args) {
    const runs = window.programRuns;
    runs.started++;
    runs.inFlight++;
    runs.mostInFlight = Math.max(runs.mostInFlight, runs.inFlight);
    const held = hold;
    hold = null;
    try {
      if (held) await held;
      if (fail) {
        fail = false;
        throw new RangeError("WebAssembly.instantiate(): Out of memory");
      }
      return await instantiate.apply(this, args);
    } finally {
      runs.inFlight--;
      runs.finished++;
    }
  };
}

// A test may make the page's next compilation of the module fail
// (`failNextCompile()`), as where memory runs out.
function compileWatch() {
  let fail = false;
  window.failNextCompile = () => (fail = true);
  const Module = WebAssembly.Module;
  WebAssembly.Module = function (...args) {
    if (fail) {
      fail = false;
      throw new RangeError("WebAssembly.Module(): Out of memory");
    }
    return new Module(...args);
  };
  WebAssembly.Module.prototype = Module.prototype;
}

// A new page of `browser` (or of a context) under watch, and the messages
// of the policy violations that the console reports.
export async function watchedPage(owner, options = {}) {
  const page = await owner.newPage(options);
  const consoleViolations = [];
  page.on("console", (message) => {
    if (/Content.Security.Policy|Trusted Type/i.test(message.text()))
      consoleViolations.push(message.text());
  });
  await page.addInitScript(pageWatch);
  await page.addInitScript(compileWatch);
  return { page, consoleViolations };
}

// Every policy violation the page saw, from its events and its console.
export async function policyViolations(watched) {
  const seen = await watched.page.evaluate(() => window.cspViolations ?? []);
  return [...seen, ...watched.consoleViolations];
}

// The hooks of a test file that takes a fresh page for each test, served
// and watched, its policy checked when the test is done: `use({ page,
// served })` is called with each new page.
export function freshPageEachTest(use) {
  let browser;
  let served;
  let watched;
  before(async () => {
    served = await startServer();
    browser = await startBrowser();
  });
  after(async () => {
    await browser?.close();
    served?.server.close();
  });
  beforeEach(async () => {
    if (watched) {
      assert.deepEqual(await policyViolations(watched), []);
      await watched.page.close();
    }
    watched = await watchedPage(browser);
    use({ page: watched.page, served });
  });
}

export async function startServer() {
  if (!existsSync(`${PAGE_DIR}/index.html`))
    throw new Error(`${PAGE_DIR}: no page; run make web first`);
  return serveFolder(PAGE_DIR);
}

// The native program: musl's where it is built, else glibc's.
export function nativeProgram() {
  const chosen = process.env.SEGMENTS_NATIVE_PROGRAM;
  if (chosen) return chosen;
  return ["build/native/segments", "build/native-glibc/segments"].find(existsSync);
}

export function runNative(input) {
  const program = nativeProgram();
  if (!program) throw new Error("no native program; build the native or native-glibc preset");
  const run = spawnSync(program, { input: Buffer.from(input) });
  return { stdout: new Uint8Array(run.stdout), exitCode: run.status };
}
