// The page in headless chromium: the bytes it shows for the README's cases,
// a malformed input and huge coordinates equal the native program's; a
// dragged or arrow-moved end point updates the answer; the crossing mark
// sits where the drawn segments cross; the page loads nothing from elsewhere
// and fits a phone's width, every label inside the picture; it runs under
// its policy with no violation. Leaves a screenshot in the page's folder.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { inputKey } from "../../web/src/bytes.js";
import { FIELD_IDS, INT32_MAX as MAX, INT32_MIN as MIN } from "../../web/src/fields.js";
import { inputFromText, inputFromValues } from "../../web/src/input.js";
import {
  PAGE_DIR,
  policyViolations,
  runNative,
  startBrowser,
  startServer,
  watchedPage,
} from "./browser-support.mjs";

let browser;
let served;
let page;
let watched;
const requests = [];

before(async () => {
  served = await startServer();
  browser = await startBrowser();
  watched = await watchedPage(browser, { viewport: { width: 1200, height: 900 } });
  page = watched.page;
  page.on("request", (request) => requests.push(request.url()));
  await page.goto(served.url);
  await page.waitForSelector("#answer[data-input]");
});

after(async () => {
  await browser?.close();
  served?.server.close();
});

// Waits until the page has answered for `input`, then reads the bytes it
// shows back from its markup: text as itself, each named byte by its value.
async function shownAnswerFor(input) {
  await page.waitForFunction(
    (expected) => document.getElementById("answer").dataset.input === expected,
    inputKey(input),
  );
  return page.evaluate(() => {
    const bytes = [];
    for (const node of document.getElementById("output-bytes").childNodes) {
      if (node.nodeType === Node.TEXT_NODE)
        bytes.push(...Array.from(node.data, (c) => c.charCodeAt(0)));
      else if (node.dataset?.byte) bytes.push(Number(node.dataset.byte));
    }
    return {
      stdout: bytes,
      exitCode: Number(document.getElementById("exit-code").textContent),
    };
  });
}

// The location digits of a run-time error differ between builds.
function maskLocation(bytes) {
  return Buffer.from(bytes)
    .toString("latin1")
    .replace(/ at [0-9A-F]{8}/, " at LLLLLLLL");
}

function assertSameAnswer(shown, native) {
  assert.equal(maskLocation(shown.stdout), maskLocation(native.stdout));
  assert.equal(shown.exitCode, native.exitCode);
}

async function enterValues(values) {
  if (!(await page.isChecked("#mode-points"))) await page.check("#mode-points");
  for (const [i, id] of FIELD_IDS.entries()) await page.fill(`#${id}`, String(values[i]));
  return shownAnswerFor(inputFromValues(values));
}

async function enterText(text, lineEnd = "lf") {
  await page.check("#mode-raw");
  await page.fill("#raw-text", text);
  await page.selectOption("#line-end", lineEnd);
  return shownAnswerFor(inputFromText(text, lineEnd));
}

// The drawn segments' crossing, from their lines' end points in the SVG.
async function drawnGeometry() {
  return page.evaluate(() => {
    const ends = (name) => {
      const l = document.querySelector(`line[data-segment="${name}"]`);
      return ["x1", "y1", "x2", "y2"].map((a) => Number(l.getAttribute(a)));
    };
    const mark = document.querySelector(".crossing-mark");
    return {
      ab: ends("AB"),
      cd: ends("CD"),
      mark: mark && [Number(mark.getAttribute("cx")), Number(mark.getAttribute("cy"))],
      label: document.querySelector(".crossing-label")?.textContent,
    };
  });
}

function lineCrossing([x1, y1, x2, y2], [x3, y3, x4, y4]) {
  const d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  const t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d;
  return [x1 + t * (x2 - x1), y1 + t * (y2 - y1)];
}

const VALUE_CASES = [
  ["crossing at 1,1", [0, 0, 2, 2, 0, 2, 2, 0]],
  ["parallel", [0, 0, 1, 0, 0, 1, 1, 1]],
  ["one line", [0, 0, 4, 0, 2, 0, 6, 0]],
  ["crossing at -0.000,-1.000", [-3, -3, 6, 3, 0, -1, -1, 5]],
  ["a single point", [0, 0, 1, 0, 5, 5, 5, 5]],
  ["diagonals of the whole range", [MIN, MIN, MAX, MAX, MIN, MAX, MAX, MIN]],
  ["huge, crossing off the grid lines", [MIN, 7, MAX, -3, 5, MIN, -11, MAX]],
  ["huge, end points at the corners", [MAX, MAX, MIN, MIN, 0, MAX, 1, MIN]],
  ["products of 2^32, nearly parallel", [0, 0, 65536, 0, 5, 65536, 5, 131072]],
];

const TEXT_CASES = [
  ["malformed number", "0 0 abc 2\n0 2 2 0\n", "lf"],
  ["CR LF line ends", "0 0 2 2\n0 2 2 0\n\n", "crlf"],
  ["CR line ends", "0 0 2 2\n0 2 2 0\n\n", "cr"],
  ["mixed line ends, CR bytes marked", "0 0 2 2\u240d\n0 2 2 0\u240d\u240d\n", "lf"],
  ["hexadecimal and a short line", "$10 0 0x0 x10\n-3\n", "lf"],
  ["a value out of range", "0 0 2147483648 2\n0 2 2 0\n", "lf"],
  ["a byte above 127", "0 0 2 2é\n0 2 2 0\n", "lf"],
  ["empty input", "", "lf"],
];

describe("the bytes the page shows are the native program's", () => {
  for (const [name, values] of VALUE_CASES) {
    test(`fields: ${name}`, async () => {
      assertSameAnswer(await enterValues(values), runNative(inputFromValues(values)));
    });
  }
  for (const [name, text, lineEnd] of TEXT_CASES) {
    test(`typed input: ${name}`, async () => {
      assertSameAnswer(await enterText(text, lineEnd), runNative(inputFromText(text, lineEnd)));
    });
  }
});

describe("the picture", () => {
  for (const values of [
    [0, 0, 2, 2, 0, 2, 2, 0],
    [-3, -3, 6, 3, 0, -1, -1, 5],
    [MIN, 7, MAX, -3, 5, MIN, -11, MAX],
  ]) {
    test(`the crossing mark lies where the segments cross: ${values}`, async () => {
      await enterValues(values);
      const drawn = await drawnGeometry();
      const [x, y] = lineCrossing(drawn.ab, drawn.cd);
      assert.ok(
        Math.hypot(x - drawn.mark[0], y - drawn.mark[1]) < 0.5,
        `mark ${drawn.mark}, crossing ${x},${y}`,
      );
      const shown = Buffer.from((await shownAnswerFor(inputFromValues(values))).stdout).toString(
        "latin1",
      );
      assert.equal(`Yes\r\n${drawn.label}`, shown);
    });
  }

  test("a single point and segments on one line are drawn apart, with the note", async () => {
    await enterValues([0, 0, 1, 0, 5, 5, 5, 5]);
    assert.equal(await page.locator(".point-segment").count(), 1);
    assert.match(await page.textContent("#note"), /coincide/);
    await enterValues([0, 0, 1, 0, 2, 0, 3, 0]);
    assert.equal(await page.locator(".carrier").count(), 1);
    assert.match(await page.textContent("#note"), /one line/);
    await enterValues([0, 0, 2, 2, 0, 2, 2, 0]);
    assert.equal(await page.textContent("#note"), "");
  });

  // Each text's box in the picture's own units, which span 0 to 600.
  async function labelsOutside() {
    return page.evaluate(() =>
      Array.from(document.querySelectorAll("#picture text"))
        .map((text) => ({ text: text.textContent, box: text.getBBox() }))
        .filter(
          ({ box }) =>
            box.x < 0 || box.y < 0 || box.x + box.width > 600 || box.y + box.height > 600,
        )
        .map(({ text, box }) => `${text} at ${box.x},${box.y} (${box.width} x ${box.height})`),
    );
  }

  test("every label lies inside the picture, on a desktop and on a phone", async () => {
    const cases = [
      [2147483640, 0, 2147483647, 5, 2147483640, 5, 2147483647, 0],
      [
        -2147483648, -2147483648, -2147483641, -2147483641, -2147483648, -2147483641, -2147483641,
        -2147483648,
      ],
      [MIN, MIN, MAX, MAX, MIN, MAX, MAX, MIN],
      [-1999999999, -7, -1999999990, 3, -1999999999, 3, -1999999990, -7],
      [0, 0, 2, 2, 0, 2, 2, 0],
    ];
    try {
      for (const width of [1200, 375]) {
        await page.setViewportSize({ width, height: 900 });
        for (const values of cases) {
          await enterValues(values);
          assert.deepEqual(await labelsOutside(), [], `${values} at ${width} px`);
        }
      }
    } finally {
      await page.setViewportSize({ width: 1200, height: 900 });
    }
  });

  test("a screen reader hears the end points as sliders and the bytes by name", async () => {
    await enterValues([0, 0, 2, 2, 0, 2, 2, 0]);
    const a = page.getByRole("slider", { name: "End point A" });
    assert.match(await a.getAttribute("aria-valuetext"), /^x 0, y 0;/);
    assert.equal(await page.getByRole("button", { name: /End point/ }).count(), 0);
    assert.equal(await page.getAttribute("#output-bytes", "aria-hidden"), "true");
    assert.equal(
      await page.textContent("#output-spoken"),
      'Output bytes: "Yes", carriage return, line feed, "1.000,1.000".',
    );
    assert.equal(
      (await page.locator("#picture .grid-layer[aria-hidden=true] text").count()) > 0,
      true,
    );
    assert.match(
      await page.textContent("#picture-text"),
      /Grid lines \d+ apart: x from -?\d+ to \d+, y from -?\d+ to \d+\./,
    );
  });

  test("a malformed value leaves no picture, and a good one brings it back", async () => {
    await enterValues([0, 0, 2, 2, 0, 2, 2, 0]);
    await enterText("0 0 abc 2\n0 2 2 0\n");
    assert.equal(await page.isVisible("#picture"), false);
    assert.equal(await page.isVisible("#picture-missing"), true);
    await enterText("0 0 4 2\n0 2 2 0\n");
    assert.equal(await page.isVisible("#picture"), true);
    assert.equal(await page.isVisible("#picture-missing"), false);
  });
});

describe("moving an end point", () => {
  async function fieldValues() {
    return Promise.all(FIELD_IDS.map(async (id) => Number(await page.inputValue(`#${id}`))));
  }

  test("dragging B snaps to integers and updates the answer at once", async () => {
    await enterValues([0, 0, 10, 10, 0, 10, 10, 0]);
    const box = await page.locator('.handle[data-point="B"] circle').boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x - 40, y + 90, { steps: 5 });
    await page.mouse.up();
    const values = await fieldValues();
    assert.ok(values.every(Number.isInteger));
    assert.notDeepEqual(values.slice(2, 4), [10, 10]);
    assertSameAnswer(
      await shownAnswerFor(inputFromValues(values)),
      runNative(inputFromValues(values)),
    );
    assert.equal(new URL(page.url()).hash, `#points=${values.join(",")}`);
  });

  test("the arrow keys move a focused end point by one", async () => {
    await enterValues([0, 0, 2, 2, 0, 2, 2, 0]);
    await page.focus('.handle[data-point="A"]');
    for (const key of ["ArrowRight", "ArrowUp", "ArrowUp"]) await page.keyboard.press(key);
    assert.deepEqual(await fieldValues(), [1, 2, 2, 2, 0, 2, 2, 0]);
    const shown = await shownAnswerFor(inputFromValues([1, 2, 2, 2, 0, 2, 2, 0]));
    assert.equal(Buffer.from(shown.stdout).toString("latin1"), "No\r\n");
  });
});

describe("sharing and examples", () => {
  test("a link with the fragment opens the same case", async () => {
    const values = [-3, -3, 6, 3, 0, -1, -1, 5];
    await page.goto(`${served.url}#points=${values.join(",")}`);
    assertSameAnswer(
      await shownAnswerFor(inputFromValues(values)),
      runNative(inputFromValues(values)),
    );
    const text = "0 0 abc 2\n0 2 2 0\n";
    await page.goto(`${served.url}#raw=${encodeURIComponent(text)}`);
    assert.equal(await page.inputValue("#raw-text"), text);
    assertSameAnswer(await shownAnswerFor(inputFromText(text)), runNative(inputFromText(text)));
  });

  test("each README example is one click away", async () => {
    await page.click("text=on one line: Yes");
    const shown = await shownAnswerFor(inputFromValues([0, 0, 4, 0, 2, 0, 6, 0]));
    assert.equal(Buffer.from(shown.stdout).toString("latin1"), "Yes\r\n");
    await page.click("text=malformed: error 106");
    assert.equal((await shownAnswerFor(inputFromText("0 0 abc 2\n0 2 2 0\n"))).exitCode, 106);
  });
});

describe("the page itself", () => {
  test("declares its policy, which the server sends with nosniff and no framing", async () => {
    const response = await page.goto(served.url);
    const declared = await page.getAttribute(
      'meta[http-equiv="Content-Security-Policy"]',
      "content",
    );
    assert.match(declared, /default-src 'none'/);
    assert.match(declared, /require-trusted-types-for 'script'/);
    const headers = response.headers();
    assert.equal(headers["content-security-policy"], `${declared}; frame-ancestors 'none'`);
    assert.equal(headers["x-content-type-options"], "nosniff");
    await page.waitForSelector("#answer[data-input]");
  });

  test("loads nothing from anywhere but its own folder", () => {
    assert.ok(requests.length > 0);
    assert.deepEqual(
      requests.filter((url) => !url.startsWith(served.url)),
      [],
    );
  });

  test("the first paint shows the first answer, never a loading frame", async () => {
    for (let i = 0; i < 3; i++) {
      const context = await browser.newContext();
      const fresh = await context.newPage();
      await fresh.goto(served.url);
      const handle = await fresh.waitForFunction(() => {
        const time = (name) => performance.getEntriesByName(name)[0]?.startTime;
        const paint = time("first-contentful-paint");
        const answer = time("segments-first-answer");
        return paint !== undefined && answer !== undefined && { paint, answer };
      });
      const { paint, answer } = await handle.jsonValue();
      await context.close();
      assert.ok(paint >= answer, `painted at ${paint} ms, answered at ${answer} ms`);
    }
    const markup = await (await fetch(served.url)).text();
    assert.match(markup, /<p id="verdict" class="verdict" role="status"><\/p>/);
  });

  test("fits a phone's width and leaves a screenshot", async () => {
    await page.goto(`${served.url}#points=-3,-3,6,3,0,-1,-1,5`);
    await shownAnswerFor(inputFromValues([-3, -3, 6, 3, 0, -1, -1, 5]));
    await page.screenshot({
      path: `${PAGE_DIR}/screenshot.png`,
      fullPage: true,
    });
    await page.setViewportSize({ width: 375, height: 800 });
    const overflow = await page.evaluate(
      () => document.documentElement.scrollWidth - window.innerWidth,
    );
    assert.ok(overflow <= 0, `${overflow} px wider than the screen`);
    await page.screenshot({
      path: `${PAGE_DIR}/screenshot-phone.png`,
      fullPage: true,
    });
  });
});

// The policy holds for everything the tests did.
test("no test broke the page's policy", async () => {
  assert.deepEqual(await policyViolations(watched), []);
});
