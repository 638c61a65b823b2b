// The page's own functions, in Node: how output bytes are shown, how input
// is built and read back, the URL fragment, the scale and labels of the
// grid, the shapes that get a note, and the picture's crossing mark.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { byteTokens, inputKey, spokenBytes, visibleBytes } from "../../web/src/bytes.js";
import { verdictText } from "../../web/src/describe.js";
import { INT32_MAX as MAX, INT32_MIN as MIN } from "../../web/src/fields.js";
import { fragmentOf, parseFragment } from "../../web/src/fragment.js";
import { pairShape } from "../../web/src/geometry.js";
import { CR_MARK, inputFromText, inputFromValues, pointsFromValues } from "../../web/src/input.js";
import { parseAnswer } from "../../web/src/output.js";
import { pictureTree, PICTURE_SIZE } from "../../web/src/picture.js";
import { fitView, gridStep, snapToInteger, tickLabels, ticksBetween } from "../../web/src/scale.js";

const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

describe("output bytes made visible", () => {
  test("every byte outside printable ASCII is named, and nothing else", () => {
    const cases = [
      ["Yes\r\n1.000,1.000", "Yes<CR><LF>1.000,1.000"],
      ["Runtime error 106 at 0040ABCD\0\r\n", "Runtime error 106 at 0040ABCD<NUL><CR><LF>"],
      ["\t\x1a\x7f\x80\xff ~", "<TAB><SUB><\\x7F><\\x80><\\xFF> ~"],
      ["", ""],
    ];
    for (const [input, shown] of cases) assert.equal(visibleBytes(bytes(input)), shown);
  });

  test("a screen reader hears each named byte as a word, the text between quoted", () => {
    const cases = [
      ["Yes\r\n1.000,1.000", '"Yes", carriage return, line feed, "1.000,1.000"'],
      [
        "Runtime error 106 at 0040ABCD\0\r\n",
        '"Runtime error 106 at 0040ABCD", zero byte, carriage return, line feed',
      ],
      ["\t\x1a\xff", "tab, end-of-file byte, byte 0xFF"],
      ["", "no bytes"],
    ];
    for (const [output, spoken] of cases) assert.equal(spokenBytes(bytes(output)), spoken);
  });

  test("an input's key tells inputs apart, short for long ones", () => {
    const long = new Uint8Array(100000).fill(49);
    const other = long.slice();
    other[50000] = 50;
    assert.equal(inputKey(bytes("1 2\n")), "1 2<LF>");
    assert.match(inputKey(long), /^100000 bytes, hash [0-9a-f]{8}$/);
    assert.notEqual(inputKey(long), inputKey(other));
  });

  test("tokens keep each control byte's value and group the text between", () => {
    assert.deepEqual(byteTokens(bytes("No\r\n")), [
      { kind: "text", text: "No" },
      { kind: "control", text: "CR", byte: 13 },
      { kind: "control", text: "LF", byte: 10 },
    ]);
  });
});

describe("the program's answer read from its bytes", () => {
  test("each kind of answer", () => {
    assert.deepEqual(parseAnswer(bytes("No\r\n")), { kind: "no" });
    assert.deepEqual(parseAnswer(bytes("Yes\r\n")), { kind: "yes" });
    assert.deepEqual(parseAnswer(bytes("Yes\r\n-0.000,-1.000")), {
      kind: "crossing",
      xText: "-0.000",
      yText: "-1.000",
      x: -0,
      y: -1,
    });
    assert.deepEqual(parseAnswer(bytes("Yes\r\nRuntime error 216 at 000012AB\0\r\n")), {
      kind: "error",
      number: 216,
      location: "000012AB",
    });
  });

  test("a run-time error is named as the program names it", () => {
    const answer = parseAnswer(bytes("Runtime error 106 at 0040ABCD\0\r\n"));
    assert.equal(verdictText(answer, 106), "Runtime error 106 at 0040ABCD.");
  });

  test("bytes of no known form are no verdict", () => {
    for (const text of [
      "",
      "Yes\r\n1.000,",
      "Yes\n",
      "No\r\nNo\r\n",
      "Runtime error 106 at 0040ABCD\r\n",
    ]) {
      assert.deepEqual(parseAnswer(bytes(text)), { kind: "other" }, JSON.stringify(text));
    }
  });
});

describe("standard input", () => {
  test("the fields make two lines and the empty third one", () => {
    assert.equal(
      visibleBytes(inputFromValues([0, 0, 2, 2, 0, 2, 2, 0])),
      "0 0 2 2<LF>0 2 2 0<LF><LF>",
    );
  });

  test("typed text keeps its bytes, its line breaks sent as the chosen line end", () => {
    assert.equal(visibleBytes(inputFromText("1 2\n3", "crlf")), "1 2<CR><LF>3");
    assert.equal(visibleBytes(inputFromText("1 2\n3", "cr")), "1 2<CR>3");
    assert.equal(visibleBytes(inputFromText("1 2\n3", "lf")), "1 2<LF>3");
    assert.equal(visibleBytes(inputFromText(`1${CR_MARK}2\n`, "lf")), "1<CR>2<LF>");
    assert.equal(visibleBytes(inputFromText("é")), "<\\xC3><\\xA9>");
  });

  test("the points are A, B, C and D in input order", () => {
    assert.deepEqual(pointsFromValues([1, 2, 3, 4, 5, 6, 7, 8]), [
      { name: "A", x: 1, y: 2 },
      { name: "B", x: 3, y: 4 },
      { name: "C", x: 5, y: 6 },
      { name: "D", x: 7, y: 8 },
    ]);
  });
});

describe("the URL fragment", () => {
  test("a case survives the trip through the fragment", () => {
    const cases = [
      { mode: "raw", text: "0 0 abc 2\n0 2 2 0\n\x1a+&=#%", lineEnd: "lf" },
      { mode: "raw", text: "1 2 3 4\n", lineEnd: "crlf" },
      { mode: "raw", text: "1 2 3 4\n5\n", lineEnd: "cr" },
      { mode: "raw", text: `1 2${CR_MARK}\n3 4\n${CR_MARK}`, lineEnd: "lf" },
      { mode: "raw", text: "", lineEnd: "lf" },
    ];
    for (const state of cases) assert.deepEqual(parseFragment(fragmentOf(state)), state);
    // The fields' values come back as their texts, for the program to read.
    const values = [MIN, MAX, 0, -1, 2, 3, 4, 5];
    assert.deepEqual(parseFragment(fragmentOf({ mode: "points", values })), {
      mode: "points",
      texts: values.map(String),
    });
  });

  test("a raw link holds, and opens as, the exact bytes", () => {
    const cases = [
      ["0 0 2 2\r0 2 2 0\r", "cr"],
      ["0 0 2 2\r\n0 2 2 0\r\n", "crlf"],
      ["0 0 2 2\n0 2 2 0\n", "lf"],
      ["0 0 2 2\r\n0 2 2 0\r\r\n\n\r", "lf"],
      ["no line end", "lf"],
    ];
    for (const [stdin, lineEnd] of cases) {
      const state = parseFragment(`#raw=${encodeURIComponent(stdin)}`);
      assert.equal(state.lineEnd, lineEnd, JSON.stringify(stdin));
      assert.deepEqual(inputFromText(state.text, state.lineEnd), new TextEncoder().encode(stdin));
      assert.equal(fragmentOf(state), `#raw=${encodeURIComponent(stdin)}`);
    }
  });

  test("an older link's crlf=1 still sends CR LF", () => {
    const state = parseFragment("#raw=1%202%0A3&crlf=1");
    assert.equal(visibleBytes(inputFromText(state.text, state.lineEnd)), "1 2<CR><LF>3");
  });

  test("points stay readable in a shared link", () => {
    assert.equal(
      fragmentOf({ mode: "points", values: [-3, -3, 6, 3, 0, -1, -1, 5] }),
      "#points=-3,-3,6,3,0,-1,-1,5",
    );
  });

  test("an empty fragment names no case", () => {
    for (const hash of ["", "#"]) assert.equal(parseFragment(hash), null, hash);
  });

  test("a link the page can't take says why, in words", () => {
    const cases = [
      ["#other=1", /names no case/],
      ["#points=1,2,3", /holds 3 values; a case has 8/],
      ["#points=1,2,3,4,5,6,7", /holds 7 values/],
      ["#points=1,2,3,4,5,6,7,8,9", /holds 9 values/],
    ];
    for (const [hash, words] of cases) {
      const state = parseFragment(hash);
      assert.match(state.problem, words, hash);
      assert.equal(state.texts.length, 8, hash);
    }
  });

  test("a raw link's escapes are bytes and nothing else is decoded", () => {
    const bytes = (...list) => Uint8Array.from(list);
    const ascii = (text) => new TextEncoder().encode(text);
    // [fragment, the bytes it runs, what the page says of it]
    const cases = [
      ["#raw=+5+0+2+2%0A0+2+2+0%0A", ascii("+5+0+2+2\n0+2+2+0\n"), undefined],
      ["#raw=50%+1%4", ascii("50%+1%4"), undefined],
      ["#raw=%FF", bytes(0xff), /no UTF-8 text/],
      ["#raw=1%C0%80", bytes(0x31, 0xc0, 0x80), /no UTF-8 text/],
      ["#raw=%ED%A0%80%0A", bytes(0xed, 0xa0, 0x80, 0x0a), /no UTF-8 text/],
      ["#raw=1%20%E2%90%8D", bytes(0x31, 0x20, 0xe2, 0x90, 0x8d), /shows as a CR byte/],
      ["#raw=A&raw=B", ascii("A"), /"raw=B" was left aside/],
      ["#x=1&raw=A%0A&crlf=1", ascii("A\r\n"), /"x=1" was left aside/],
    ];
    for (const [hash, input, notice] of cases) {
      const state = parseFragment(hash);
      const ran = state.bytes ?? inputFromText(state.text, state.lineEnd);
      assert.deepEqual(ran, input, hash);
      if (notice) assert.match(state.notice, notice, hash);
      else assert.equal(state.notice, undefined, hash);
      // The link written back holds the same bytes.
      const again = parseFragment(fragmentOf(state));
      assert.deepEqual(again.bytes ?? inputFromText(again.text, again.lineEnd), input, hash);
    }
  });

  test("a points link runs its eight values and says what it left aside", () => {
    const state = parseFragment("#points=0,0,2,2,0,2,2,0&x=1");
    assert.deepEqual(state.texts, ["0", "0", "2", "2", "0", "2", "2", "0"]);
    assert.match(state.notice, /"x=1" was left aside/);
    assert.match(parseFragment("#points=0,0,2,2,0,2,2,0,9").problem, /holds 9 values/);
  });

  test("fields not yet read, or that make no case, are linked as they are", () => {
    const texts = ["0", "0x10", "2", "2", "0", "2 3", "2", ""];
    const state = parseFragment(fragmentOf({ mode: "points", texts }));
    assert.deepEqual(state, { mode: "points", texts });
  });
});

describe("scale and grid", () => {
  test("grid steps are 1, 2 or 5 times a power of ten, never below 1", () => {
    const cases = [
      [0, 1],
      [8, 1],
      [16, 2],
      [40, 5],
      [80, 10],
      [4294967295, 1000000000],
      [2 ** 31, 500000000],
    ];
    for (const [span, step] of cases) assert.equal(gridStep(span), step, String(span));
  });

  test("ticks are the step's multiples inside the window", () => {
    assert.deepEqual(ticksBetween(-2.5, 7, 2), [-2, 0, 2, 4, 6]);
    assert.deepEqual(ticksBetween(1, 1.5, 1), [1]);
  });

  test("labels are short at any magnitude", () => {
    const cases = [
      [[-4, -2, 0, 2], 2, { base: 0, labels: ["-4", "-2", "0", "2"] }],
      [[-2e9, -1.5e9, 0, 5e8, 2e9], 5e8, { base: 0, labels: ["-2G", "-1.5G", "0", "0.5G", "2G"] }],
      [[0, 20000, 40000], 20000, { base: 0, labels: ["0", "20k", "40k"] }],
      [[2147483000, 2147483002, 2147483004], 2, { base: 2147483000, labels: ["0", "+2", "+4"] }],
    ];
    for (const [ticks, step, expected] of cases)
      assert.deepEqual(tickLabels(ticks, step), expected);
    const wide = tickLabels(ticksBetween(MIN, MAX, 5e8), 5e8);
    assert.ok(
      wide.labels.every((label) => label.length <= 5),
      wide.labels.join(" "),
    );
  });

  test("every point fits inside the margins, with one scale for both axes", () => {
    const size = 600;
    const margin = 50;
    for (const points of [
      [
        { x: MIN, y: MIN },
        { x: MAX, y: MAX },
      ],
      [
        { x: MIN, y: 0 },
        { x: MAX, y: 1 },
      ],
      [
        { x: 5, y: 5 },
        { x: 5, y: 5 },
      ],
      [
        { x: MAX - 3, y: MIN },
        { x: MAX, y: MIN + 1 },
      ],
    ]) {
      const view = fitView(points, size, margin);
      for (const p of points) {
        const { px, py } = view.toPicture(p.x, p.y);
        assert.ok(
          px >= margin && px <= size - margin && py >= margin && py <= size - margin,
          `${p.x},${p.y}`,
        );
        const back = view.toPlane(px, py);
        assert.equal(snapToInteger(back.x), p.x);
        assert.equal(snapToInteger(back.y), p.y);
      }
      assert.ok(view.ticks.x.length >= 2 && view.ticks.y.length >= 2);
    }
  });

  test("a point dragged past the range stops at its ends", () => {
    assert.equal(snapToInteger(3e9), MAX);
    assert.equal(snapToInteger(-3e9), MIN);
    assert.equal(snapToInteger(2.5), 3);
    assert.equal(snapToInteger(-2.4), -2);
    assert.ok(Object.is(snapToInteger(-0.4), 0));
  });
});

describe("shapes that answer Yes without a point", () => {
  const points = (values) => pointsFromValues(values);
  test("a single point, one line, or neither", () => {
    const cases = [
      [[0, 0, 1, 0, 5, 5, 5, 5], "point"],
      [[7, 7, 7, 7, 0, 0, 1, 0], "point"],
      [[0, 0, 4, 0, 2, 0, 6, 0], "one-line"],
      [[0, 0, 1, 0, 2, 0, 3, 0], "one-line"],
      [[MIN, MIN, MAX, MAX, 0, 0, 1, 1], "one-line"],
      [[0, 0, 1, 0, 0, 1, 1, 1], "general"],
      [[MAX, MAX, MIN, MIN, 0, MAX, 1, MIN], "general"],
    ];
    for (const [values, shape] of cases)
      assert.equal(pairShape(points(values)), shape, String(values));
  });
});

describe("the picture's elements", () => {
  function find(tree, predicate, found = []) {
    if (predicate(tree)) found.push(tree);
    for (const child of tree.children) find(child, predicate, found);
    return found;
  }
  const crossing = {
    kind: "crossing",
    xText: "1.000",
    yText: "1.000",
    x: 1,
    y: 1,
  };

  test("the crossing mark sits at the program's point and carries its text", () => {
    const points = pointsFromValues([0, 0, 2, 2, 0, 2, 2, 0]);
    const { view, tree } = pictureTree(points, crossing, "general");
    const [mark] = find(tree, (n) => n.attrs.class === "crossing-mark");
    const { px, py } = view.toPicture(1, 1);
    assert.deepEqual(
      [mark.attrs.cx, mark.attrs.cy],
      [Math.round(px * 100) / 100, Math.round(py * 100) / 100],
    );
    assert.equal(find(tree, (n) => n.attrs.class === "crossing-label")[0].text, "1.000,1.000");
  });

  test("four labelled handles, two segments, and no mark without a crossing", () => {
    const { tree } = pictureTree(
      pointsFromValues([0, 0, 1, 0, 0, 1, 1, 1]),
      { kind: "no" },
      "general",
    );
    assert.deepEqual(
      find(tree, (n) => n.attrs.class === "handle").map((n) => n.attrs["data-point"]),
      ["A", "B", "C", "D"],
    );
    assert.equal(find(tree, (n) => n.attrs["data-segment"]).length, 2);
    assert.equal(find(tree, (n) => n.attrs.class === "crossing").length, 0);
  });

  test("a point segment is a ring, segments on one line share a dashed line", () => {
    const point = pictureTree(
      pointsFromValues([0, 0, 1, 0, 5, 5, 5, 5]),
      { kind: "yes" },
      "point",
    ).tree;
    assert.equal(find(point, (n) => n.attrs.class?.startsWith("point-segment")).length, 1);
    const line = pictureTree(
      pointsFromValues([0, 0, 1, 0, 2, 0, 3, 0]),
      { kind: "yes" },
      "one-line",
    ).tree;
    assert.equal(find(line, (n) => n.attrs.class === "carrier").length, 1);
  });

  test("the end points are sliders whose value is the point, the grid is hidden", () => {
    const { tree } = pictureTree(
      pointsFromValues([0, 0, 1, 0, 0, 1, 1, -5]),
      { kind: "no" },
      "general",
    );
    const d = find(tree, (n) => n.attrs["data-point"] === "D")[0].attrs;
    assert.equal(d.role, "slider");
    assert.equal(d["aria-label"], "End point D");
    assert.match(d["aria-valuetext"], /^x 1, y -5;/);
    assert.equal(find(tree, (n) => n.attrs.role === "button").length, 0);
    const grid = find(tree, (n) => n.attrs.class === "grid-layer");
    assert.equal(grid[0].attrs["aria-hidden"], "true");
    assert.ok(find(grid[0], (n) => n.tag === "text").length > 0);
  });

  test("coordinates stay inside the picture at the ends of the range", () => {
    const { tree } = pictureTree(
      pointsFromValues([MIN, MIN, MAX, MAX, MIN, MAX, MAX, MIN]),
      crossing,
      "general",
    );
    for (const n of find(tree, (n) => n.tag === "circle")) {
      assert.ok(
        n.attrs.cx >= 0 &&
          n.attrs.cx <= PICTURE_SIZE &&
          n.attrs.cy >= 0 &&
          n.attrs.cy <= PICTURE_SIZE,
      );
    }
  });
});
