// Fits any coordinates of 32-bit integers into the picture: one scale for
// both axes (so that angles are true), a margin around the points, and grid
// lines at round steps with short labels.

import { INT32_MAX, INT32_MIN } from "./fields.js";

const MIN_SPAN = 10;
const TARGET_LINES = 8;

// The round step (1, 2 or 5 times a power of ten, at least 1) that puts
// about `lines` grid lines across `span`.
export function gridStep(span, lines = TARGET_LINES) {
  const rough = Math.max(span / lines, 1);
  const power = 10 ** Math.floor(Math.log10(rough));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough);
  return step;
}

function bounds(points) {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  return {
    minX: Math.min(...xs),
    maxX: Math.max(...xs),
    minY: Math.min(...ys),
    maxY: Math.max(...ys),
  };
}

// The transform from the plane to a picture `size` units square, with
// `margin` units left free on each side for the labels:
// { scale, toPicture(x, y), toPlane(px, py), step, ticks }.
export function fitView(points, size, margin) {
  const box = bounds(points);
  const span = Math.max(box.maxX - box.minX, box.maxY - box.minY, MIN_SPAN) * 1.1;
  const centreX = (box.minX + box.maxX) / 2;
  const centreY = (box.minY + box.maxY) / 2;
  const scale = (size - 2 * margin) / span;
  const half = size / 2;
  const view = {
    scale,
    toPicture: (x, y) => ({
      px: half + (x - centreX) * scale,
      py: half - (y - centreY) * scale,
    }),
    toPlane: (px, py) => ({
      x: centreX + (px - half) / scale,
      y: centreY - (py - half) / scale,
    }),
  };
  view.step = gridStep(span);
  view.ticks = {
    x: ticksBetween(centreX - span / 2, centreX + span / 2, view.step),
    y: ticksBetween(centreY - span / 2, centreY + span / 2, view.step),
  };
  return view;
}

// The multiples of `step` from `low` to `high`.
export function ticksBetween(low, high, step) {
  const ticks = [];
  for (let v = Math.ceil(low / step) * step; v <= high; v += step) ticks.push(v);
  return ticks;
}

const UNITS = [
  [1e9, "G"],
  [1e6, "M"],
  [1e3, "k"],
];

// Grid labels short enough to read beside the grid: { base, labels }.
// Plain integers while every tick is below 10000, else all in one unit,
// thousands (k), millions (M) or billions (G), with as many decimals as the
// step needs ("-1.5G"). Where that would take more than two decimals (a
// small window far from 0), the labels count from `base`, the first tick,
// and the picture names it once.
export function tickLabels(ticks, step) {
  const largest = Math.max(0, ...ticks.map(Math.abs));
  const unit = UNITS.find(([size]) => largest >= size);
  if (largest < 10000 || !unit) return { base: 0, labels: ticks.map((v) => String(v)) };
  const [size, suffix] = unit;
  const decimals = Math.max(0, Math.ceil(Math.log10(size / step) - 1e-9));
  if (decimals > 2) {
    const base = ticks[0];
    return {
      base,
      labels: ticks.map((v) => (v === base ? "0" : `+${v - base}`)),
    };
  }
  return {
    base: 0,
    labels: ticks.map((v) => (v === 0 ? "0" : `${Number((v / size).toFixed(decimals))}${suffix}`)),
  };
}

// Clamps a picture position's plane coordinates to the nearest 32-bit
// integer point.
export function snapToInteger(value) {
  // + 0 turns the -0 of a rounded small negative value into 0.
  return Math.min(INT32_MAX, Math.max(INT32_MIN, Math.round(value))) + 0;
}
