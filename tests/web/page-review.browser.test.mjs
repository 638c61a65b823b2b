// The page in headless chromium where a run goes wrong: a worker that never
// answers, a module that fails to load once, a long run under way. What it
// shows is the current input's answer or nothing, and a later input is never
// kept waiting behind an earlier one.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, test } from "node:test";

import { inputKey } from "../../web/src/bytes.js";
import { inputFromText } from "../../web/src/input.js";
import {
  policyViolations,
  runNative,
  startBrowser,
  startServer,
  watchedPage,
} from "./browser-support.mjs";

let browser;
let served;
let watched;
let page;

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
  page = watched.page;
});

async function settled() {
  await page.waitForFunction(() => !document.getElementById("answer").hasAttribute("aria-busy"));
}

async function open(fragment = "") {
  await page.goto(`${served.url}${fragment}`);
  await page.waitForSelector("#answer[data-input]");
  await settled();
}

function enterText(text) {
  return page.evaluate((text) => {
    const area = document.getElementById("raw-text");
    area.value = text;
    area.dispatchEvent(new Event("input"));
  }, text);
}

function shownText(text) {
  return page.waitForFunction(
    (key) => document.getElementById("answer").dataset.input === key,
    inputKey(inputFromText(text)),
  );
}

const LONG = `0 0 1 0\n0 1 1 1\n${"7 ".repeat(160000)}\n`;
// A worker that takes its messages and never answers.
const STALLED_WORKER = "self.onmessage = () => {};";

describe("a run that goes wrong never holds the page", () => {
  test("a stalled worker is stopped by the next input, which gets its answer", async () => {
    let moduleLoads = 0;
    await page.route("**/segments.wasm", (route) => {
      moduleLoads++;
      return route.continue();
    });
    await page.route("**/run-worker.js", (route) =>
      route.fulfill({ contentType: "text/javascript", body: STALLED_WORKER }),
    );
    await open("#raw=0%200%202%202%0A0%202%202%200%0A");
    await enterText(LONG);
    await page.waitForFunction(() =>
      /^Running the program on 3200\d\d bytes/.test(document.getElementById("verdict").textContent),
    );
    // Nothing of the earlier answer stays beside the long input.
    await page.waitForTimeout(500);
    assert.equal(await page.textContent("#output-bytes"), "");
    assert.equal(await page.textContent("#exit-code"), "-");
    assert.equal(await page.isVisible("#picture"), false);
    assert.equal(await page.getAttribute("#answer", "data-input"), "");
    const short = "5 0 1 0\n0 1 1 1\n";
    await enterText(short);
    await shownText(short);
    assert.equal(await page.textContent("#verdict"), "No: the segments do not meet.");
    const native = runNative(inputFromText(short));
    assert.equal(await page.textContent("#exit-code"), String(native.exitCode));
    // The worker was handed the page's module and never fetched its own.
    assert.equal(moduleLoads, 1);
  });

  test("a long input overtaken by another long one gets the later one's answer", async () => {
    await open();
    await page.check("#mode-raw");
    await enterText(LONG);
    await page.waitForFunction(() =>
      /^Running the program/.test(document.getElementById("verdict").textContent),
    );
    const later = `0 0 4 4\n0 4 4 0\n${"8 ".repeat(160000)}\n`;
    await enterText(later);
    await shownText(later);
    assert.equal(await page.textContent("#verdict"), "Yes: they cross at 2.000,2.000.");
  });

  test("a module that failed to load once is loaded again at the next input", async () => {
    let refused = 0;
    await page.route("**/segments.wasm", (route) => {
      if (refused++ > 0) return route.continue();
      return route.fulfill({ status: 503, body: "busy" });
    });
    await page.goto(served.url);
    await page.waitForSelector("#answer[data-outcome]");
    await settled();
    assert.match(await page.textContent("#verdict"), /could not be loaded: .*503/);
    await page.fill("#ax", "1");
    await page.waitForFunction(
      () => document.getElementById("answer").dataset.outcome === "answer",
    );
    assert.equal(await page.textContent("#verdict"), "Yes: they cross at 1.333,0.667.");
    // Long input too: its worker is handed the module that loaded.
    await page.check("#mode-raw");
    const long = `0 0 4 4\n0 4 4 0\n${"9 ".repeat(160000)}\n`;
    await enterText(long);
    await shownText(long);
    assert.equal(await page.textContent("#verdict"), "Yes: they cross at 2.000,2.000.");
  });
});

describe("a link runs its exact bytes, and says what it left aside", () => {
  const LINKS = [
    ["#raw=+5+0+2+2%0A0+2+2+0%0A", null],
    ["#raw=%FF", /no UTF-8 text/],
    ["#raw=0%200%202%202%E2%90%8D", /shows as a CR byte/],
    ["#raw=0%200%202%202%0A0%202%202%200%C0%80%0A", /no UTF-8 text/],
    ["#raw=0%200%202%202%0A0%202%202%200%ED%A0%80", /no UTF-8 text/],
    ["#raw=0%200%202%202%0A0%202%202%200%0A&raw=B", /"raw=B" was left aside/],
    ["#points=0,0,2,2,0,2,2,0&x=1", /"x=1" was left aside/],
  ];
  for (const [fragment, notice] of LINKS) {
    test(fragment, async () => {
      await open(fragment);
      const first = fragment.slice(1).split("&")[0];
      const text = first.startsWith("raw=")
        ? first.slice(4)
        : `${first.slice(7).split(",").slice(0, 4).join(" ")}\n${first.slice(7).split(",").slice(4).join(" ")}\n\n`;
      const input = first.startsWith("raw=")
        ? Uint8Array.from(text.match(/%[0-9A-F]{2}|./g), (part) =>
            part.length === 3 ? parseInt(part.slice(1), 16) : part.charCodeAt(0),
          )
        : new TextEncoder().encode(text);
      const native = runNative(input);
      assert.equal(await page.getAttribute("#answer", "data-input"), inputKey(input));
      assert.equal(await page.textContent("#exit-code"), String(native.exitCode));
      assert.equal(new URL(page.url()).hash, fragment, "the link stays as it is");
      const note = await page.textContent("#link-note");
      if (notice) assert.match(note, notice);
      else assert.equal(note, "");
    });
  }
});

describe("the history", () => {
  test("Back to a case too long to link brings the typed input back", async () => {
    await open();
    await page.check("#mode-raw");
    const typed = `0 0 1 0\n0 1 1 1\n${"%".repeat(1100000)}`;
    await enterText(typed);
    await shownText(typed);
    assert.equal(new URL(page.url()).hash, "");
    await page.click("text=crossing at 1,1");
    await page.waitForFunction(
      () => document.getElementById("answer").dataset.outcome === "answer",
    );
    await page.waitForFunction(() => location.hash === "#points=0,0,2,2,0,2,2,0");
    await settled();
    await page.goBack();
    await shownText(typed);
    assert.equal(await page.isChecked("#mode-raw"), true);
    assert.equal((await page.inputValue("#raw-text")).length, typed.length);
    assert.equal(await page.textContent("#verdict"), "No: the segments do not meet.");
  });

  test("Back to the bare first address shows the first case again", async () => {
    await open();
    await page.click("text=parallel: No");
    await page.waitForFunction(() => location.hash === "#points=0,0,1,0,0,1,1,1");
    await settled();
    await page.goBack();
    await page.waitForFunction(() => document.getElementById("ax").value === "0");
    await page.waitForFunction(() => document.getElementById("bx").value === "2");
    await settled();
    assert.equal(await page.textContent("#verdict"), "Yes: they cross at 1.000,1.000.");
  });
});
