// The page in headless chromium where a run goes wrong: a worker that never
// answers, a module that fails to load once, a long run under way. What it
// shows is the current input's answer or nothing, and a later input is never
// kept waiting behind an earlier one.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { inputKey } from "../../web/src/bytes.js";
import { inputFromText } from "../../web/src/input.js";
import { freshPageEachTest, runNative } from "./browser-support.mjs";

let served;
let page;

// A fresh page for each test, its policy checked when the test is done.
freshPageEachTest((current) => ({ page, served } = current));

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
    // The module came with the page, and the worker was handed it: nothing
    // fetched the module's file.
    assert.equal(moduleLoads, 0);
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

  test("a module that failed to compile once is compiled again at the next input", async () => {
    await page.addInitScript(() => window.failNextCompile());
    await page.goto(served.url);
    await page.waitForSelector("#answer[data-outcome]");
    await settled();
    assert.match(await page.textContent("#verdict"), /could not be loaded: .*Out of memory/);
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

describe("on a phone", () => {
  const PHONE = { width: 375, height: 667 };
  const WIDE_CASES = [
    "#points=1000000000,1000000001,1000000002,1000000003,1000000000,1000000003,1000000002,1000000001",
    `#points=${"9".repeat(300)},0,2,2,0,2,2,0`,
  ];
  for (const fragment of WIDE_CASES) {
    test(`no wider than the screen: ${fragment.slice(0, 40)}`, async () => {
      await page.setViewportSize(PHONE);
      await open(fragment);
      const overflow = await page.evaluate(
        () => document.documentElement.scrollWidth - window.innerWidth,
      );
      assert.ok(overflow <= 0, `${overflow} px wider than the screen`);
    });
  }

  test("a field of a million digits is quoted shortened in the live region", async () => {
    await open();
    await page.evaluate(() => {
      const field = document.getElementById("ax");
      field.value = "1".repeat(1000000);
      field.dispatchEvent(new Event("input"));
    });
    await settled();
    const said = await page.textContent("#verdict");
    assert.ok(said.length < 200, `${said.length} characters in the live region`);
    assert.match(said, /A x, "1+…1+" \(1000000 characters\), is no number the program reads/);
  });

  test("the answer is in view while the last field is edited", async () => {
    await page.setViewportSize(PHONE);
    await open();
    await page.focus("#dy");
    await page.keyboard.type("5");
    await settled();
    const inView = await page.evaluate(() => {
      const box = document.getElementById("verdict").getBoundingClientRect();
      const field = document.getElementById("dy").getBoundingClientRect();
      const fits = (r) => r.top >= 0 && r.bottom <= window.innerHeight;
      return { verdict: fits(box), field: fits(field) };
    });
    assert.deepEqual(inView, { verdict: true, field: true });
  });

  test("each handle is at least 24 px across", async () => {
    await page.setViewportSize(PHONE);
    await open();
    const sizes = await page.$$eval(".handle circle", (circles) =>
      circles.map((c) =>
        Math.min(c.getBoundingClientRect().width, c.getBoundingClientRect().height),
      ),
    );
    assert.equal(sizes.length, 4);
    for (const size of sizes) assert.ok(size >= 24, `${size} px`);
  });
});

describe("by keyboard and screen reader", () => {
  async function pressOn(point, key, times = 1) {
    for (let i = 0; i < times; i++) {
      await page.focus(`.handle[data-point="${point}"]`);
      await page.keyboard.press(key);
      await settled();
    }
  }
  const fieldValues = (ids) => Promise.all(ids.map((id) => page.inputValue(`#${id}`)));

  test("the slider's value is the coordinate its keys last moved", async () => {
    await open("#points=3,7,10,10,0,10,10,0");
    await pressOn("A", "ArrowUp");
    assert.equal(await page.getAttribute('.handle[data-point="A"]', "aria-valuenow"), "8");
    assert.match(await page.getAttribute('.handle[data-point="A"]', "aria-valuetext"), /x 3, y 8/);
    await pressOn("A", "ArrowLeft");
    assert.equal(await page.getAttribute('.handle[data-point="A"]', "aria-valuenow"), "2");
  });

  // The grid step the picture shows now.
  const gridStep = () =>
    page.evaluate(() => {
      const ticks = [...document.querySelectorAll("#picture .tick-x")].map((t) =>
        Number(t.textContent),
      );
      return ticks[1] - ticks[0];
    });

  test("Shift and an arrow move by the same grid step at every press", async () => {
    await open("#points=0,2,10,10,0,10,10,0");
    const step = await gridStep();
    await page.focus('.handle[data-point="A"]');
    for (let i = 0; i < 30; i++) await page.keyboard.press("Shift+ArrowUp");
    await settled();
    assert.deepEqual(await fieldValues(["ax", "ay"]), ["0", String(2 + 30 * step)]);
  });

  test("Page Up, Page Down, Home and End move ten grid steps", async () => {
    await open("#points=0,0,10,10,0,10,10,0");
    const step = await gridStep();
    await page.focus('.handle[data-point="B"]');
    for (const key of ["PageUp", "PageUp", "PageDown", "Home", "End", "End"])
      await page.keyboard.press(key);
    await settled();
    assert.deepEqual(await fieldValues(["bx", "by"]), [
      String(10 + 10 * step),
      String(10 + 10 * step),
    ]);
  });

  test("the picture's text is read once, and no request fails", async () => {
    const failed = [];
    page.on("response", (response) => {
      if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
    });
    await open();
    assert.equal(await page.getAttribute("#picture", "aria-describedby"), null);
    assert.deepEqual(failed, []);
  });

  test("a dark scheme gets a dark page", async () => {
    await page.emulateMedia({ colorScheme: "dark" });
    await open();
    const [ground, ink] = await page.evaluate(() => {
      const style = getComputedStyle(document.documentElement);
      return [style.backgroundColor, style.color];
    });
    const light = (rgb) =>
      rgb
        .match(/\d+/g)
        .slice(0, 3)
        .reduce((sum, v) => sum + Number(v), 0);
    assert.ok(light(ground) < 150 && light(ink) > 600, `${ground} on ${ink}`);
  });
});

describe("the page draws what the program read", () => {
  test("fields are read by the program: hexadecimal runs, two numbers are refused", async () => {
    await open("#points=0,0,0x2,$2,0,2,2,0");
    assert.equal(await page.textContent("#verdict"), "Yes: they cross at 1.000,1.000.");
    await page.fill("#cx", "0 1");
    await settled();
    assert.match(await page.textContent("#verdict"), /^C x, "0 1", holds more than one number\.$/);
    assert.equal(await page.getAttribute("#cx", "aria-invalid"), "");
    assert.equal(await page.getAttribute("#ax", "aria-invalid"), null);
  });

  test("typed input is drawn at the values the program read, blanks and all", async () => {
    // A fourth value read from the next line, whose rest is then discarded.
    await open("#raw=%0B$a%1F-x2%00+3%0D%0A0%090x0A%0A");
    const native = runNative(
      Uint8Array.from("\x0b$a\x1f-x2\x00+3\r\n0\t0x0A\n", (c) => c.charCodeAt(0)),
    );
    assert.equal(await page.textContent("#exit-code"), String(native.exitCode));
    assert.match(
      await page.textContent("#picture-text"),
      /from \(10, -2\) to \(3, 0\); segment CD from \(0, 0\) to \(0, 0\)/,
    );
  });
});
