// The page: keeps the case (eight fields or typed input), runs the program
// on it at every change, and shows the answer, the bytes and the picture.

import { showAnswer } from "./answer-view.js";
import { visibleBytes } from "./bytes.js";
import { pictureText } from "./describe.js";
import { enableDragging } from "./drag.js";
import { fragmentOf, parseFragment } from "./fragment.js";
import { pairShape } from "./geometry.js";
import { parseAnswer } from "./output.js";
import {
  inputFromText,
  inputFromValues,
  parseField,
  pointsFromValues,
  valuesFromInput,
} from "./input.js";
import { fittedView, pictureTree } from "./picture.js";
import { loadProgram, runProgram } from "./run.js";
import { drawInto } from "./svg.js";

const FIELD_IDS = ["ax", "ay", "bx", "by", "cx", "cy", "dx", "dy"];
const DEFAULT_CASE = { mode: "points", values: [0, 0, 2, 2, 0, 2, 2, 0] };

const $ = (id) => document.getElementById(id);
const fields = FIELD_IDS.map($);
const answerElements = {
  verdict: $("verdict"),
  bytes: $("output-bytes"),
  byteCount: $("byte-count"),
  exitCode: $("exit-code"),
  note: $("note"),
};

let state = {
  mode: "points",
  values: DEFAULT_CASE.values,
  text: "",
  crlf: false,
};
let shown = { points: null, view: null };
let heldView = null;
let runs = 0;
const program = loadProgram("segments.wasm");

function currentInput() {
  return state.mode === "raw"
    ? inputFromText(state.text, state.crlf)
    : inputFromValues(state.values);
}

function showControls() {
  $("mode-points").checked = state.mode === "points";
  $("mode-raw").checked = state.mode === "raw";
  $("points-fields").hidden = state.mode !== "points";
  $("raw-fields").hidden = state.mode !== "raw";
  fields.forEach((field, i) => {
    field.value = String(state.values[i]);
    field.removeAttribute("aria-invalid");
  });
  $("raw-text").value = state.text;
  $("raw-crlf").checked = state.crlf;
}

function drawPicture(input, answer) {
  const values = valuesFromInput(input);
  const points = values && pointsFromValues(values);
  const shape = points && pairShape(points);
  $("picture-missing").hidden = Boolean(points);
  // An SVG element has no `hidden` property; its style hides it.
  $("picture").style.display = points ? "" : "none";
  if (!points) return null;
  const { view, tree } = pictureTree(points, answer, shape, heldView ?? fittedView(points));
  const focused = document.activeElement?.closest?.(".handle")?.dataset.point;
  drawInto($("picture-layer"), tree);
  if (focused) document.querySelector(`.handle[data-point="${focused}"]`)?.focus();
  labelHandles(points);
  $("picture-text").textContent = pictureText(points, answer);
  shown = { points, view };
  return shape;
}

function labelHandles(points) {
  for (const p of points) {
    const handle = document.querySelector(`.handle[data-point="${p.name}"]`);
    handle.setAttribute("aria-label", `End point ${p.name} at ${p.x}, ${p.y}; arrow keys move it`);
  }
}

// Runs the program on the case; a run that a later one overtook shows nothing.
async function update() {
  const input = currentInput();
  const run = ++runs;
  let loaded;
  try {
    loaded = await program;
  } catch (error) {
    $("verdict").textContent = `The program could not be loaded: ${error.message}`;
    return;
  }
  // Timings for the benchmark: one run of the module, and the whole update.
  const started = performance.now();
  const result = await runProgram(loaded, input);
  performance.measure("segments-run", { start: started });
  if (run !== runs) return;
  const answer = parseAnswer(result.stdout);
  const shape = drawPicture(input, answer);
  showAnswer(answerElements, result, answer, shape);
  $("answer").dataset.input = visibleBytes(input);
  history.replaceState(null, "", fragmentOf(state));
  performance.measure("segments-update", { start: started });
  if (run === 1) performance.mark("segments-first-answer");
}

function applyCase(next) {
  state = { ...state, ...next };
  showControls();
  update();
}

function onFieldInput() {
  const values = fields.map((field) => parseField(field.value));
  fields.forEach((field, i) => field.toggleAttribute("aria-invalid", values[i] === null));
  if (values.includes(null)) return;
  state.values = values;
  update();
}

function switchMode(mode) {
  if (mode === "raw") state.text = new TextDecoder().decode(inputFromValues(state.values));
  else state.values = valuesFromInput(currentInput()) ?? state.values;
  applyCase({ mode });
}

function movePoint(name, x, y) {
  const index = "ABCD".indexOf(name);
  const values = [...shown.points.flatMap((p) => [p.x, p.y])];
  values.splice(2 * index, 2, x, y);
  heldView = heldView ?? shown.view;
  applyCase({ mode: "points", values });
}

function settle() {
  heldView = null;
  update();
}

function connect() {
  fields.forEach((field) => field.addEventListener("input", onFieldInput));
  // Typing changes the case but leaves the text area alone, caret included.
  $("raw-text").addEventListener("input", (e) => {
    state.text = e.target.value;
    update();
  });
  $("raw-crlf").addEventListener("change", (e) => {
    state.crlf = e.target.checked;
    update();
  });
  $("mode-points").addEventListener("change", () => switchMode("points"));
  $("mode-raw").addEventListener("change", () => switchMode("raw"));
  window.addEventListener("hashchange", () => {
    const next = parseFragment(location.hash);
    if (next) applyCase(next);
  });
  enableDragging($("picture"), {
    view: () => shown.view,
    point: (name) => shown.points.find((p) => p.name === name),
    move: movePoint,
    settle,
  });
}

connect();
applyCase(parseFragment(location.hash) ?? DEFAULT_CASE);
