// The picture as plain data: a tree of SVG elements ({ tag, attrs, text,
// children }) for the two segments, their end points, the grid and the
// crossing mark. Kept apart from the DOM so that it can be checked in Node.

import { INT32_MAX, INT32_MIN } from "./fields.js";
import { fitView, tickLabels } from "./scale.js";

export const PICTURE_SIZE = 600;
const MARGIN = 56;
const PLOT_LOW = MARGIN;
const PLOT_HIGH = PICTURE_SIZE - MARGIN;
// Where each end point's name sits, so that coincident points stay legible.
const NAME_OFFSETS = { A: [-14, -10], B: [14, -10], C: [-14, 20], D: [14, 20] };

function node(tag, attrs, children = [], text = undefined) {
  return { tag, attrs, children, text };
}

function round(value) {
  return Math.round(value * 100) / 100;
}

function line(p, q, attrs) {
  return node("line", {
    x1: round(p.px),
    y1: round(p.py),
    x2: round(q.px),
    y2: round(q.py),
    ...attrs,
  });
}

function gridLines(view) {
  const xs = tickLabels(view.ticks.x, view.step);
  const ys = tickLabels(view.ticks.y, view.step);
  const nodes = [];
  view.ticks.x.forEach((x, i) => {
    const px = round(view.toPicture(x, 0).px);
    const cls = x === 0 ? "axis" : "grid";
    nodes.push(node("line", { x1: px, y1: PLOT_LOW, x2: px, y2: PLOT_HIGH, class: cls }));
    nodes.push(node("text", { x: px, y: PLOT_HIGH + 18, class: "tick tick-x" }, [], xs.labels[i]));
  });
  view.ticks.y.forEach((y, i) => {
    const py = round(view.toPicture(0, y).py);
    const cls = y === 0 ? "axis" : "grid";
    nodes.push(node("line", { x1: PLOT_LOW, y1: py, x2: PLOT_HIGH, y2: py, class: cls }));
    nodes.push(
      node("text", { x: PLOT_LOW - 6, y: py + 4, class: "tick tick-y" }, [], ys.labels[i]),
    );
  });
  // Ends at the picture's right edge, so that a long base stays inside it.
  if (xs.base)
    nodes.push(
      node(
        "text",
        { x: PICTURE_SIZE - 4, y: PICTURE_SIZE - 8, "text-anchor": "end", class: "base" },
        [],
        `x from ${xs.base}`,
      ),
    );
  if (ys.base)
    nodes.push(node("text", { x: PLOT_LOW, y: 16, class: "base" }, [], `y from ${ys.base}`));
  return nodes;
}

// The line through both segments, drawn across the whole plot.
function carrier(view, points) {
  const [first] = points;
  const other = points.find((p) => p.x !== first.x || p.y !== first.y);
  const p = view.toPicture(first.x, first.y);
  const q = view.toPicture(other.x, other.y);
  const length = Math.hypot(q.px - p.px, q.py - p.py);
  const reach = (2 * PICTURE_SIZE) / length;
  const far = (t) => ({
    px: p.px + (q.px - p.px) * t,
    py: p.py + (q.py - p.py) * t,
  });
  return line(far(-reach), far(reach), {
    class: "carrier",
    "clip-path": "url(#plot)",
  });
}

function segment(view, p, q, cls) {
  const from = view.toPicture(p.x, p.y);
  const to = view.toPicture(q.x, q.y);
  if (p.x === q.x && p.y === q.y) {
    return node("circle", {
      cx: round(from.px),
      cy: round(from.py),
      r: 12,
      class: `point-segment ${cls}`,
    });
  }
  return line(from, to, {
    class: `segment ${cls}`,
    "data-segment": `${p.name}${q.name}`,
  });
}

function handle(view, point) {
  const { px, py } = view.toPicture(point.x, point.y);
  const [dx, dy] = NAME_OFFSETS[point.name];
  // Moved by the arrow keys as a slider is: it reads as one, its value the
  // point's two coordinates.
  const attrs = {
    class: "handle",
    "data-point": point.name,
    tabindex: 0,
    role: "slider",
    "aria-roledescription": "end point",
    "aria-label": `End point ${point.name}`,
    "aria-valuemin": INT32_MIN,
    "aria-valuemax": INT32_MAX,
    "aria-valuenow": point.x,
    "aria-valuetext": `x ${point.x}, y ${point.y}; the arrow keys move it`,
  };
  return node("g", attrs, [
    node("circle", { cx: round(px), cy: round(py), r: 8 }),
    node("text", { x: round(px + dx), y: round(py + dy), class: "point-name" }, [], point.name),
  ]);
}

function crossingMark(view, answer) {
  const { px, py } = view.toPicture(answer.x, answer.y);
  const label = `${answer.xText},${answer.yText}`;
  const anchor = px > PICTURE_SIZE / 2 ? "end" : "start";
  const dx = anchor === "end" ? -12 : 12;
  return node("g", { class: "crossing" }, [
    node("circle", {
      cx: round(px),
      cy: round(py),
      r: 12,
      class: "crossing-ring",
    }),
    node("circle", {
      cx: round(px),
      cy: round(py),
      r: 4,
      class: "crossing-mark",
    }),
    node(
      "text",
      {
        x: round(px + dx),
        y: round(py - 10),
        "text-anchor": anchor,
        class: "crossing-label",
      },
      [],
      label,
    ),
  ]);
}

// The picture of four end points (A, B, C, D with x and y), the program's
// parsed answer and the pair's shape; `view` may be given to keep the scale
// steady while a point is dragged.
export function pictureTree(points, answer, shape, view = fitView(points, PICTURE_SIZE, MARGIN)) {
  const [a, b, c, d] = points;
  const side = PLOT_HIGH - PLOT_LOW;
  const children = [
    node("clipPath", { id: "plot" }, [
      node("rect", { x: PLOT_LOW, y: PLOT_LOW, width: side, height: side }),
    ]),
    node("rect", {
      x: PLOT_LOW,
      y: PLOT_LOW,
      width: side,
      height: side,
      class: "plot",
    }),
    // The picture's text says where the grid lies; its labels alone would
    // be heard as one run of numbers.
    node("g", { class: "grid-layer", "aria-hidden": "true" }, gridLines(view)),
  ];
  if (shape === "one-line") children.push(carrier(view, points));
  const shared = shape === "one-line" ? " on-one-line" : "";
  children.push(segment(view, a, b, `ab${shared}`), segment(view, c, d, `cd${shared}`));
  children.push(...points.map((p) => handle(view, p)));
  // Last, so that a crossing at an end point still shows above its handle.
  if (answer.kind === "crossing") children.push(crossingMark(view, answer));
  return { view, tree: node("g", {}, children) };
}

export function fittedView(points) {
  return fitView(points, PICTURE_SIZE, MARGIN);
}
