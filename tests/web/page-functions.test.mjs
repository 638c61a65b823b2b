// The page's own functions, in Node: how output bytes are shown, how input
// is built and read back, the URL fragment, the scale and labels of the
// grid, the shapes that get a note, and the picture's crossing mark.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { byteTokens, visibleBytes } from "../../web/src/bytes.js";
import { verdictText } from "../../web/src/describe.js";
import { fragmentOf, parseFragment } from "../../web/src/fragment.js";
import { pairShape } from "../../web/src/geometry.js";
import {
  inputFromText,
  inputFromValues,
  parseField,
  pointsFromValues,
  valuesFromInput,
} from "../../web/src/input.js";
import { parseAnswer } from "../../web/src/output.js";
import { pictureTree, PICTURE_SIZE } from "../../web/src/picture.js";
import { fitView, gridStep, snapToInteger, tickLabels, ticksBetween } from "../../web/src/scale.js";

const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const MIN = -2147483648;
const MAX = 2147483647;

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

  test("typed text keeps its bytes, with CR LF line ends on request", () => {
    assert.equal(visibleBytes(inputFromText("1 2\n3", true)), "1 2<CR><LF>3");
    assert.equal(visibleBytes(inputFromText("1 2\n3", false)), "1 2<LF>3");
    assert.equal(visibleBytes(inputFromText("é", false)), "<\\xC3><\\xA9>");
  });

  test("a field takes a 32-bit integer and nothing else", () => {
    const cases = [
      ["0", 0],
      [" -2147483648 ", MIN],
      ["2147483647", MAX],
      ["+5", 5],
      ["-0", 0],
      ["2147483648", null],
      ["-2147483649", null],
      ["1.5", null],
      ["", null],
      ["0x10", null],
    ];
    for (const [text, value] of cases) assert.equal(parseField(text), value, text);
  });

  test("the values read back from input bytes, as the program reads them", () => {
    const cases = [
      ["0 0 2 2\n0 2 2 0\n\n", [0, 0, 2, 2, 0, 2, 2, 0]],
      ["0 0 2 2 9 9\r\n0 2\n2 0\n", [0, 0, 2, 2, 0, 2, 2, 0]],
      ["$1F x1f 0X1F -$1\n$FFFFFFFF $80000000 +5 -0\n", [31, 31, 31, -1, -1, MIN, 5, 0]],
      ["1 2\n", [1, 2, 0, 0, 0, 0, 0, 0]],
      ["1 2 3 4\n5 6\x1a 7 8\n", [1, 2, 3, 4, 5, 6, 0, 0]],
      ["", [0, 0, 0, 0, 0, 0, 0, 0]],
      ["0 0 abc 2\n0 2 2 0\n", null],
      ["0 0 2147483648 0\n", null],
      ["0 0 $100000000 0\n", null],
      ["1.5 0 0 0\n", null],
    ];
    for (const [text, values] of cases)
      assert.deepEqual(valuesFromInput(bytes(text)), values, JSON.stringify(text));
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
      { mode: "points", values: [MIN, MAX, 0, -1, 2, 3, 4, 5] },
      { mode: "raw", text: "0 0 abc 2\n0 2 2 0\n\x1a+&=#%", crlf: false },
      { mode: "raw", text: "1 2 3 4\n", crlf: true },
      { mode: "raw", text: "", crlf: false },
    ];
    for (const state of cases) assert.deepEqual(parseFragment(fragmentOf(state)), state);
  });

  test("points stay readable in a shared link", () => {
    assert.equal(
      fragmentOf({ mode: "points", values: [-3, -3, 6, 3, 0, -1, -1, 5] }),
      "#points=-3,-3,6,3,0,-1,-1,5",
    );
  });

  test("a fragment that names no case is ignored", () => {
    for (const hash of [
      "",
      "#",
      "#other=1",
      "#points=1,2,3",
      "#points=1,2,3,4,5,6,7,x",
      "#points=0,0,0,0,0,0,0,2147483648",
    ]) {
      assert.equal(parseFragment(hash), null, hash);
    }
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
