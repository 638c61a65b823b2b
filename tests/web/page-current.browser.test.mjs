// The page in headless chromium never shows an answer that is not the
// current input's: a run held back while a later input runs, a burst of
// input events, a run that fails, a token too long to decode in one go and
// fields or links that make no case. Links hold the exact bytes, CR ones
// included, and none is written longer than a browser opens. A point moved
// in typed input keeps the text, or asks.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { inputKey } from "../../web/src/bytes.js";
import { FIELD_IDS } from "../../web/src/fields.js";
import { inputFromText, inputFromValues } from "../../web/src/input.js";
import { freshPageEachTest, runNative } from "./browser-support.mjs";

let served;
let page;

// A fresh page for each test, its policy checked when the test is done.
freshPageEachTest((current) => ({ page, served } = current));

async function open(fragment = "") {
  await page.goto(`${served.url}${fragment}`);
  await page.waitForSelector("#answer[data-input]");
  await settled();
}

// Waits until no run is in flight and none is due.
async function settled() {
  await page.waitForFunction(() => !document.getElementById("answer").hasAttribute("aria-busy"));
}

// Records, each time the page marks the input its answer belongs to, that
// mark and the input in the fields at that moment.
async function recordShown() {
  await page.evaluate((ids) => {
    window.shownLog = [];
    const answer = document.getElementById("answer");
    new MutationObserver(() => {
      window.shownLog.push({
        shown: answer.dataset.input,
        fields: ids.map((id) => Number(document.getElementById(id).value)),
      });
    }).observe(answer, { attributeFilter: ["data-input"] });
  }, FIELD_IDS);
}

// The recorded marks that were not the fields' input at the time.
async function staleAnswers() {
  const log = await page.evaluate(() => window.shownLog);
  assert.ok(log.length > 0, "no answer was shown");
  return log.filter(({ shown, fields }) => shown !== inputKey(inputFromValues(fields)));
}

async function setFields(values) {
  await page.evaluate(
    ({ ids, values }) => {
      ids.forEach((id, i) => {
        const field = document.getElementById(id);
        field.value = String(values[i]);
        field.dispatchEvent(new Event("input"));
      });
    },
    { ids: FIELD_IDS, values },
  );
}

function shownFor(values) {
  return page.waitForFunction(
    (key) => document.getElementById("answer").dataset.input === key,
    inputKey(inputFromValues(values)),
  );
}

async function verdict() {
  return page.textContent("#verdict");
}

describe("the answer shown is the current input's", () => {
  test("a run held back while a later input runs is never shown", async () => {
    await open();
    const older = [0, 0, 4, 4, 0, 4, 4, 0];
    const newer = [0, 0, 1, 0, 0, 1, 1, 1];
    await recordShown();
    await page.evaluate(() => window.holdNextRun());
    await setFields(older);
    await page.waitForFunction(() => window.programRuns.inFlight === 1);
    await setFields(newer);
    // Long enough for a page that ran the newer input at once to show it.
    await page.waitForTimeout(200);
    await page.evaluate(() => window.releaseRun());
    await shownFor(newer);
    await settled();
    await page.waitForTimeout(100);
    assert.equal(
      await page.getAttribute("#answer", "data-input"),
      inputKey(inputFromValues(newer)),
    );
    assert.equal(await verdict(), "No: the segments do not meet.");
    assert.deepEqual(await staleAnswers(), [], "an answer was shown beside a later input");
  });

  test("a burst of input events runs one instance at a time, and the last wins", async () => {
    await open();
    await page.evaluate(() => {
      window.programRuns.mostInFlight = 0;
      window.programRuns.started = 0;
      const field = document.getElementById("ax");
      for (let i = 0; i < 300; i++) {
        field.value = String(i);
        field.dispatchEvent(new Event("input"));
      }
    });
    const last = [299, 0, 2, 2, 0, 2, 2, 0];
    await shownFor(last);
    await settled();
    const runs = await page.evaluate(() => window.programRuns);
    assert.equal(runs.mostInFlight, 1);
    assert.equal(runs.started, 1, "one run for one burst");
    assert.equal(
      await page.textContent("#exit-code"),
      String(runNative(inputFromValues(last)).exitCode),
    );
  });

  test("a run that fails is said in the live region, with no answer beside it", async () => {
    await open();
    await page.evaluate(() => window.failNextRun());
    await page.fill("#ax", "1");
    await settled();
    assert.equal(await page.getAttribute("#verdict", "role"), "status");
    assert.match(await verdict(), /could not run the program on this input \(.*Out of memory\)/);
    assert.equal(await page.textContent("#output-bytes"), "");
    assert.equal(await page.textContent("#exit-code"), "-");
    assert.equal(await page.isVisible("#picture"), false);
    // The next change runs again.
    await setFields([0, 0, 2, 2, 0, 2, 2, 0]);
    await shownFor([0, 0, 2, 2, 0, 2, 2, 0]);
    assert.equal(await verdict(), "Yes: they cross at 1.000,1.000.");
  });

  test("long input runs off the main thread and gets the program's bytes", async () => {
    await open();
    await page.check("#mode-raw");
    const text = `0 0 4 4\n0 4 4 0\n${"7 ".repeat(300000)}\n`;
    await page.evaluate((text) => {
      const area = document.getElementById("raw-text");
      area.value = text;
      area.dispatchEvent(new Event("input"));
    }, text);
    const input = inputFromText(text);
    await page.waitForFunction(
      (key) => document.getElementById("answer").dataset.input === key,
      inputKey(input),
    );
    const runs = await page.evaluate(() => window.programRuns.started);
    assert.equal(
      await page.textContent("#output-spoken"),
      'Output bytes: "Yes", carriage return, line feed, "2.000,2.000".',
    );
    assert.equal(runNative(input).stdout.length, 16);
    assert.equal(await page.textContent("#exit-code"), String(runNative(input).exitCode));
    // The page's own runs that waited: the switch to typed input (the first
    // answer is given at once, on an instance made in place).
    assert.equal(runs, 1);
  });

  test("a worker that fails to start is said, and the next long input starts one", async () => {
    await open();
    await page.route("**/run-worker.js", (route) => route.fulfill({ status: 404 }));
    await page.check("#mode-raw");
    const enter = (text) =>
      page.evaluate((text) => {
        const area = document.getElementById("raw-text");
        area.value = text;
        area.dispatchEvent(new Event("input"));
      }, text);
    await enter(`0 0 4 4\n0 4 4 0\n${"7 ".repeat(300000)}\n`);
    await page.waitForFunction(() =>
      /could not run the program/.test(document.getElementById("verdict").textContent),
    );
    assert.equal(await page.textContent("#output-bytes"), "");
    await page.unroute("**/run-worker.js");
    const text = `0 0 4 4\n0 4 4 0\n${"8 ".repeat(300000)}\n`;
    await enter(text);
    await page.waitForFunction(
      (key) => document.getElementById("answer").dataset.input === key,
      inputKey(inputFromText(text)),
    );
    assert.match(await verdict(), /^Yes: they cross at 2.000,2.000\.$/);
  });

  test("a token of 200,000 digits gets the program's answer, not the old one", async () => {
    await open("#raw=0%200%202%202%0A0%202%202%200%0A");
    const text = `0 0 ${"1".repeat(200000)} 2\n0 2 2 0\n`;
    await page.fill("#raw-text", text);
    const input = inputFromText(text);
    await page.waitForFunction(
      (key) => document.getElementById("answer").dataset.input === key,
      inputKey(input),
    );
    const native = runNative(input);
    assert.equal(native.exitCode, 106);
    assert.equal(await page.textContent("#exit-code"), "106");
    assert.match(await verdict(), /^Runtime error 106 at [0-9A-F]{8}\.$/);
  });

  test("the page keeps only the latest of its timings", async () => {
    await open();
    for (let i = 0; i < 20; i++) {
      await setFields([i, 0, 2, 2, 0, 2, 2, 0]);
      await shownFor([i, 0, 2, 2, 0, 2, 2, 0]);
    }
    const measures = await page.evaluate(() => performance.getEntriesByType("measure").length);
    assert.ok(measures <= 2, `${measures} measures kept`);
  });
});

describe("cases that make no case say why", () => {
  const REJECTED = [
    ["#points=1,2,3,4,5,6,7", /holds 7 values; a case has 8/],
    [
      "#points=0,0,2147483648,2,0,2,2,0",
      /B x, "2147483648", is no number the program reads \(error 106\)/,
    ],
    ["#points=0,0,1%202,2,0,2,2,0", /B x, "1 2", holds more than one number/],
    ["#points=0,,2,2,0,2,2,0", /A y, "", is empty/],
    ["#points=0,0,2,2,0,2,2,0,9", /holds 9 values; a case has 8/],
  ];
  for (const [fragment, words] of REJECTED) {
    test(`a rejected link keeps its URL and says why: ${fragment}`, async () => {
      await page.goto(`${served.url}${fragment}`);
      await settled();
      assert.match(await verdict(), words);
      assert.equal(new URL(page.url()).hash, fragment);
      assert.equal(await page.textContent("#output-bytes"), "");
      assert.equal(await page.textContent("#exit-code"), "-");
      assert.equal(await page.isVisible("#picture"), false);
      assert.equal(await page.textContent("#picture-text"), "");
    });
  }

  test("an invalid field clears the answer and names the field and the fault", async () => {
    await open();
    await page.fill("#bx", "abc");
    await settled();
    assert.match(await verdict(), /^B x, "abc", is no number the program reads \(error 106\)/);
    assert.equal(await page.getAttribute("#bx", "aria-invalid"), "");
    assert.equal(await page.textContent("#output-bytes"), "");
    assert.equal(await page.isVisible("#picture"), false);
    assert.equal(await page.textContent("#picture-text"), "");
    await page.fill("#bx", "2");
    await shownFor([0, 0, 2, 2, 0, 2, 2, 0]);
    assert.equal(await page.getAttribute("#bx", "aria-invalid"), null);
  });
});

describe("typed input, exactly", () => {
  test("a link with CR bytes shows, runs and shares the same bytes", async () => {
    const fragment = "#raw=0%200%202%202%0D0%202%202%200%0D";
    const input = new TextEncoder().encode("0 0 2 2\r0 2 2 0\r");
    await open(fragment);
    assert.equal(await page.inputValue("#line-end"), "cr");
    assert.equal(await page.inputValue("#raw-text"), "0 0 2 2\n0 2 2 0\n");
    assert.equal(await page.getAttribute("#answer", "data-input"), inputKey(input));
    assert.equal(new URL(page.url()).hash, fragment);
    // A keystroke that changes nothing keeps the bytes and the answer.
    await page.focus("#raw-text");
    await page.keyboard.press("End");
    await page.keyboard.type("9");
    await page.keyboard.press("Backspace");
    await settled();
    assert.equal(await page.getAttribute("#answer", "data-input"), inputKey(input));
    assert.equal(new URL(page.url()).hash, fragment);
    assert.equal(await page.textContent("#exit-code"), String(runNative(input).exitCode));
  });

  test("mixed line ends are entered with CR marks and linked as bytes", async () => {
    await open();
    await page.check("#mode-raw");
    await page.fill("#raw-text", "0 0 2 2");
    await page.focus("#raw-text");
    await page.keyboard.press("End");
    await page.click("#insert-cr");
    await page.keyboard.type("\n0 2 2 0\n");
    const input = new TextEncoder().encode("0 0 2 2\r\n0 2 2 0\n");
    await page.waitForFunction(
      (key) => document.getElementById("answer").dataset.input === key,
      inputKey(input),
    );
    assert.equal(new URL(page.url()).hash, "#raw=0%200%202%202%0D%0A0%202%202%200%0A");
  });

  test("a case too long for a link says so and writes none, long input says it runs", async () => {
    await open();
    await page.check("#mode-raw");
    await page.evaluate(() => {
      const area = document.getElementById("raw-text");
      area.value = `0 0 2 2\n0 2 2 0\n${"%".repeat(800000)}`;
      area.dispatchEvent(new Event("input"));
    });
    // Long input says that it runs, in the live region, before its answer.
    await page.waitForFunction(() =>
      /^Running the program on 8000\d\d bytes/.test(document.getElementById("verdict").textContent),
    );
    await page.waitForFunction(() =>
      document.getElementById("verdict").textContent.startsWith("Yes"),
    );
    await settled();
    // It ran in the worker: the page's own runs that waited, the switch to
    // typed input (the first answer is given at once), did not count it.
    assert.equal(await page.evaluate(() => window.programRuns.started), 1);
    assert.match(await page.textContent("#link-note"), /too long to share/);
    assert.equal(new URL(page.url()).hash, "");
    assert.ok(page.url().length <= 2097152);
  });

  test("moving a point in typed input rewrites its numbers and keeps the text", async () => {
    await open("#raw=%2010%20%200x0%209%209%20rest%0D%0A0%209%209%200%0D%0A");
    await page.focus('.handle[data-point="A"]');
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowUp");
    await settled();
    assert.equal(await page.isChecked("#mode-raw"), true);
    assert.equal(await page.inputValue("#line-end"), "crlf");
    assert.equal(await page.inputValue("#raw-text"), " 11  1 9 9 rest\n0 9 9 0\n");
  });

  test("where the text has no number for the point, the page asks first", async () => {
    await open("#raw=1%202%0A");
    const answers = [];
    page.on("dialog", (dialog) => {
      answers.push(dialog.message());
      return answers.length === 1 ? dialog.dismiss() : dialog.accept();
    });
    await page.focus('.handle[data-point="C"]');
    await page.keyboard.press("ArrowRight");
    await settled();
    assert.equal(await page.isChecked("#mode-raw"), true);
    assert.equal(await page.inputValue("#raw-text"), "1 2\n");
    await page.focus('.handle[data-point="C"]');
    await page.keyboard.press("ArrowRight");
    await settled();
    assert.equal(answers.length, 2);
    assert.match(answers[0], /no number of its own/);
    assert.equal(await page.isChecked("#mode-points"), true);
    assert.equal(await page.inputValue("#cx"), "1");
  });
});
