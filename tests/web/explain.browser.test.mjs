// The page's explanation in headless chromium: opened by keyboard, its
// figures read as text from the definition list, on one case of each kind
// and on values at the ends of the 32-bit range, each beside the native
// program's answer on the same values.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { INT32_MAX as MAX, INT32_MIN as MIN } from "../../web/src/fields.js";
import { inputFromValues } from "../../web/src/input.js";
import { freshPageEachTest, runNative } from "./browser-support.mjs";

let served;
let page;
freshPageEachTest((current) => ({ page, served } = current));

const M = 2n ** 32n - 1n;

// [values, rule's first word, denominator, further figures shown (each a
// value's text, in order), native verdict]
const CASES = [
  [[0, 0, 2, 2, 0, 2, 2, 0], "the crossing", "8", ["4", "4", "0.5", "0.5"], "Yes"],
  [[0, 0, 4, 0, 2, 1, 2, 3], "none", "-8", ["-4", "4", "0.5", "-0.5"], "No"],
  [[0, 0, 1, 0, 2, 0, 3, 0], "one line", "0", ["0 and 0, equal: holds"], "Yes"],
  [
    [7, 7, 7, 7, 0, 0, 1, 0],
    "a point segment",
    "0",
    ["0 and 7, differ", "0 and 7, differ", "0 and 0, equal: holds"],
    "Yes",
  ],
  [
    [MIN, MIN, MAX, MAX, MIN, MAX, MAX, MIN],
    "the crossing",
    String(2n * M * M),
    [String(M * M), String(M * M), "0.5", "0.5"],
    "Yes",
  ],
  [
    [MIN, MIN, MAX, MAX, MAX, MAX, MIN, MIN],
    "one line",
    "0",
    [`${M * M} and ${M * M}, equal: holds`],
    "Yes",
  ],
];

async function openExplained(values) {
  await page.goto(`${served.url}#points=${values.join(",")}`);
  await page.waitForSelector("#answer[data-input]");
  await page.waitForFunction(() => !document.getElementById("answer").hasAttribute("aria-busy"));
  await page.focus("#explain summary");
  await page.keyboard.press("Enter");
  return page.evaluate(() => ({
    open: document.getElementById("explain").open,
    values: [...document.querySelectorAll("#explain-figures dd")].map((dd) => dd.textContent),
    terms: [...document.querySelectorAll("#explain-figures dt")].map((dt) => dt.textContent),
  }));
}

describe("the explanation on the page", () => {
  for (const [values, rule, denominator, figures, verdict] of CASES) {
    test(`${values.join(",")}: ${rule}`, async () => {
      const shown = await openExplained(values);
      assert.ok(shown.open, "Enter on the summary opens the explanation");
      assert.equal(shown.terms.length, shown.values.length);
      assert.ok(shown.values[0].startsWith(rule), shown.values[0]);
      assert.deepEqual(shown.values.slice(1), [denominator, ...figures]);
      const answer = new TextDecoder().decode(runNative(inputFromValues(values)).stdout);
      assert.equal(answer.split("\r\n")[0], verdict, answer);
    });
  }

  test("a case the program could not read shows no figures", async () => {
    await page.goto(`${served.url}#raw=0%200%20abc%202%0A0%202%202%200%0A`);
    await page.waitForSelector("#answer[data-input]");
    const shown = await page.evaluate(() => ({
      figures: document.querySelectorAll("#explain-figures dd").length,
      missing: document.getElementById("explain-missing").textContent,
    }));
    assert.deepEqual(shown, {
      figures: 0,
      missing: "No figures: the program classified nothing here.",
    });
  });
});
