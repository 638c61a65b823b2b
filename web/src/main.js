// The page: keeps the case (eight fields or typed input), runs the program
// on it at every change, and shows the answer, the bytes and the picture.
// What it shows always belongs to the input shown: runs are coalesced (one
// at a time, the latest case next, any older one dropped), and a run that
// fails, or fields that make no case, clear the answer and say why.

import { showAnswer, showNoAnswer } from "./answer-view.js";
import { inputKey } from "./bytes.js";
import { pictureText } from "./describe.js";
import { enableDragging } from "./drag.js";
import { fieldsProblem, readFields } from "./field-reading.js";
import { FIELD_IDS, RANGE_TEXT } from "./fields.js";
import { fragmentOf, LINK_LIMIT, parseFragment } from "./fragment.js";
import { pairShape } from "./geometry.js";
import { parseAnswer } from "./output.js";
import {
  CR_MARK,
  inputFromText,
  inputFromValues,
  pointsFromValues,
  rewriteValues,
  textFromStdin,
} from "./input.js";
import { readCase } from "./read-case.js";
import { explainCase } from "./explain.js";
import { showExplanation } from "./explain-view.js";
import { fitLabels } from "./fit-labels.js";
import { latestOnly } from "./latest-only.js";
import { runOffThread } from "./off-thread.js";
import { fittedView, PICTURE_SIZE, pictureTree } from "./picture.js";
import { programLoader, runProgram, runProgramNow } from "./run.js";
// The program's module, shipped inside this script (tools/build-web.mjs).
import moduleText from "segments-module";
import { drawInto } from "./svg.js";

const DEFAULT_CASE = { mode: "points", values: [0, 0, 2, 2, 0, 2, 2, 0] };
// Input this long waits for a pause in typing, says that it runs and runs
// in a worker, off the main thread.
const LARGE_INPUT = 256 * 1024;
const LARGE_INPUT_PAUSE_MS = 300;

const $ = (id) => document.getElementById(id);
const fields = FIELD_IDS.map($);
const answerElements = {
  verdict: $("verdict"),
  bytes: $("output-bytes"),
  spoken: $("output-spoken"),
  byteCount: $("byte-count"),
  exitCode: $("exit-code"),
  note: $("note"),
};
const explainElements = { list: $("explain-figures"), missing: $("explain-missing") };

// `texts` is set while the fields' texts are not yet read (the program reads
// them as the case runs), and stays set while they make no case, which
// `problem` then says;
// `linked` while that case is a link's, whose URL then stays as it is, and
// `notice` what the page says of that link; `bytes` holds a link's exact
// input where the text area can't show it.
let state = {
  mode: "points",
  values: DEFAULT_CASE.values,
  texts: null,
  problem: null,
  linked: false,
  notice: null,
  bytes: null,
  text: "",
  lineEnd: "lf",
};
// The picture's points and view, and the input whose answer is shown with
// what the program read from it.
let shown = { points: null, view: null, reading: null };
// The program once it has loaded, for what needs it at once.
let loadedNow = null;
let heldView = null;
let valueAxis = "x";
// Decoded by the browser's own base64 reader where it has one.
const moduleBytes = () =>
  Uint8Array.fromBase64?.(moduleText) ?? Uint8Array.from(atob(moduleText), (c) => c.charCodeAt(0));
const program = programLoader(moduleBytes);
// The first answer is given at once, before the page is first drawn.
let firstRun = true;

function inputOf(snapshot) {
  if (snapshot.mode === "points") return inputFromValues(snapshot.values);
  return snapshot.bytes ?? inputFromText(snapshot.text, snapshot.lineEnd);
}

function showControls() {
  $("mode-points").checked = state.mode === "points";
  $("mode-raw").checked = state.mode === "raw";
  $("points-fields").hidden = state.mode !== "points";
  $("raw-fields").hidden = state.mode !== "raw";
  fields.forEach((field, i) => {
    field.value = state.texts ? state.texts[i] : String(state.values[i]);
  });
  $("raw-text").value = state.text;
  $("line-end").value = state.lineEnd;
}

function hidePicture(reason) {
  showExplanation(explainElements, null, "No figures: the program classified nothing here.");
  $("picture-missing").textContent = reason;
  $("picture-text").textContent = "";
  $("picture-missing").hidden = false;
  // An SVG element has no `hidden` property; its style hides it.
  $("picture").style.display = "none";
  shown = { points: null, view: null, reading: null };
}

// Draws what the program read from `input` (`reading`, readCase's): none
// where its reading stopped at a malformed value.
function drawPicture(input, reading, answer) {
  if (reading.failure) {
    hidePicture("No picture: the program stopped at a value it could not read.");
    return null;
  }
  const points = pointsFromValues(reading.values);
  const shape = pairShape(points);
  $("picture-missing").hidden = true;
  $("picture").style.display = "";
  const { view, tree } = pictureTree(points, answer, shape, heldView ?? fittedView(points));
  const focused = document.activeElement?.closest?.(".handle")?.dataset.point;
  drawInto($("picture-layer"), tree);
  fitLabels($("picture"), PICTURE_SIZE);
  // A slider has one value: each handle's is the coordinate that its keys
  // last moved (its text says both).
  for (const element of document.querySelectorAll(".handle")) {
    const point = points.find((p) => p.name === element.dataset.point);
    element.setAttribute("aria-valuenow", String(point[valueAxis]));
  }
  if (focused) document.querySelector(`.handle[data-point="${focused}"]`)?.focus();
  $("picture-text").textContent = pictureText(points, answer, view);
  shown = { points, view, input, reading };
  return shape;
}

// What of a case the history keeps where its address can't: Back to it
// brings the typed input back.
function savedCase(snapshot) {
  const { mode, values, text, lineEnd, bytes } = snapshot;
  return { typed: { mode, values, text, lineEnd, bytes } };
}

// The address's case: the one the history kept for it, the fragment's, or
// the page's first one for a bare address.
function addressCase() {
  if (history.state?.typed) return history.state.typed;
  const linked = parseFragment(location.hash);
  if (!linked) return DEFAULT_CASE;
  return { ...linked, linked: Boolean(linked.problem || linked.notice) };
}

function replaceAddress(saved, url) {
  try {
    history.replaceState(saved, "", url);
  } catch {
    // A case too large for the history to keep: the address alone.
    history.replaceState(null, "", url);
  }
}

// The case's link, or none where it would be longer than a browser opens.
function writeLink(snapshot, input) {
  if (snapshot.linked) {
    $("link-note").textContent = snapshot.notice ?? "";
    return;
  }
  const base = location.href.split("#")[0];
  const fragment = input.length > LINK_LIMIT ? null : fragmentOf(snapshot);
  const fits = fragment !== null && base.length + fragment.length <= LINK_LIMIT;
  if (fits) history.replaceState(null, "", fragment);
  else replaceAddress(savedCase(snapshot), base);
  $("link-note").textContent = fits
    ? ""
    : `This case is too long to share as a link: its link would exceed the ${LINK_LIMIT} characters that a browser opens.`;
}

function markAnswer(key, outcome) {
  $("answer").dataset.input = key;
  $("answer").dataset.outcome = outcome;
}

function showProblem(snapshot) {
  showNoAnswer(answerElements, snapshot.problem, "problem");
  hidePicture("No picture: the case can't be run as it stands.");
  markAnswer("", "problem");
  writeLink(snapshot, new Uint8Array());
}

function showFailure(error, input) {
  const message = error instanceof Error ? error.message : String(error);
  showNoAnswer(
    answerElements,
    `The page could not run the program on this input (${message}). Change the input to try again.`,
    "failure",
  );
  hidePicture("No picture: the program did not run.");
  markAnswer(input ? inputKey(input) : "", "failure");
}

// Waits `ms`, or less where `signal` is aborted first.
function pause(ms, signal) {
  return new Promise((done) => {
    const timer = setTimeout(done, ms);
    signal.addEventListener("abort", () => {
      clearTimeout(timer);
      done();
    });
  });
}

function loadedProgram() {
  try {
    loadedNow = program();
    return loadedNow;
  } catch (error) {
    throw new Error(`the program could not be loaded: ${error.message}`, { cause: error });
  }
}

async function run(loaded, input, signal) {
  if (input.length > LARGE_INPUT) return runOffThread(loaded, input, signal);
  if (!firstRun) return runProgram(loaded, input);
  firstRun = false;
  return runProgramNow(loaded, input);
}

// While a long input runs, nothing of an earlier answer stays on screen.
function showRunning(input) {
  showNoAnswer(answerElements, `Running the program on ${input.length} bytes of input…`, "running");
  hidePicture("No picture yet: the program is running.");
  markAnswer("", "running");
}

// Runs the program on one case and shows its answer, unless a later change
// overtook it (`overtaken()`, and `signal` aborted), whose run comes next.
async function showCase(given, overtaken, signal) {
  if (given.problem) return showProblem(given);
  const loaded = loadedProgram();
  const snapshot = readTexts(loaded, given);
  if (snapshot.problem) return showProblem(snapshot);
  const input = inputOf(snapshot);
  if (input.length > LARGE_INPUT) {
    showRunning(input);
    await pause(LARGE_INPUT_PAUSE_MS, signal);
    if (overtaken()) return;
  }
  // Timings for the benchmark: one run of the module, and the whole update.
  // Only the latest of each is kept, so that they take no more memory.
  const started = performance.now();
  const result = await run(loaded, input, signal);
  performance.clearMeasures("segments-run");
  performance.measure("segments-run", { start: started });
  if (overtaken()) return;
  const answer = parseAnswer(result.stdout);
  const reading = readCase(loaded, input);
  const shape = drawPicture(input, reading, answer);
  if (!reading.failure) showExplanation(explainElements, explainCase(loaded, reading.values));
  showAnswer(answerElements, result, answer, shape);
  markAnswer(inputKey(input), "answer");
  writeLink(snapshot, input);
  performance.clearMeasures("segments-update");
  performance.measure("segments-update", { start: started });
  if (!performance.getEntriesByName("segments-first-answer").length)
    performance.mark("segments-first-answer");
}

// The case with the fields' texts read by the program: their values, or
// the problem that they make no case. Each field is marked as the program
// read it. The state takes the values, as no later change came.
function readTexts(loaded, snapshot) {
  if (snapshot.mode !== "points" || !snapshot.texts) return snapshot;
  const readings = readFields(loaded, snapshot.texts);
  fields.forEach((field, i) => field.toggleAttribute("aria-invalid", Boolean(readings[i].problem)));
  const problem = fieldsProblem(snapshot.texts, readings);
  if (problem) {
    const words = snapshot.linked ? `The link's ${problem}` : problem;
    state = { ...state, problem: words };
    return { ...snapshot, problem: words };
  }
  const values = readings.map((reading) => reading.value);
  state = { ...state, values, texts: null };
  return { ...snapshot, values, texts: null };
}

// Shows the latest case, one run at a time; a failure is shown only where
// no later change overtook it.
async function showLatest(overtaken, signal) {
  const snapshot = { ...state };
  try {
    await showCase(snapshot, overtaken, signal);
  } catch (error) {
    if (!overtaken()) showFailure(error, snapshot.problem ? null : inputOf(snapshot));
  }
}

const update = latestOnly(showLatest, {
  onBusy: () => $("answer").setAttribute("aria-busy", "true"),
  onIdle: () => $("answer").removeAttribute("aria-busy"),
});

function applyCase(next) {
  state = {
    ...state,
    texts: null,
    problem: null,
    linked: false,
    notice: null,
    bytes: null,
    ...next,
  };
  showControls();
  return update();
}

function onFieldInput() {
  const texts = fields.map((field) => field.value);
  state = { ...state, texts, problem: null, linked: false, notice: null };
  update();
}

function switchMode(mode) {
  if (mode === "raw") {
    const stdin = new TextDecoder().decode(inputFromValues(state.values));
    applyCase({ mode, ...textFromStdin(stdin, "lf") });
  } else {
    const reading = loadedNow && readCase(loadedNow, inputOf(state));
    applyCase({ mode, values: reading && !reading.failure ? reading.values : state.values });
  }
}

// In typed input a moved point's numbers are rewritten where they stand, the
// rest of the text kept: true. Where the input has no number of its own for
// one of them, the person is asked before the text is left for the fields:
// false when they keep the text, null when they leave it.
function movePointInText(index, x, y) {
  const rewritten = rewriteValues(shown.input, shown.reading.tokens, [
    [2 * index, x],
    [2 * index + 1, y],
  ]);
  if (rewritten) {
    heldView = heldView ?? shown.view;
    applyCase(textFromStdin(new TextDecoder().decode(rewritten), state.lineEnd));
    return true;
  }
  const leave = window.confirm(
    "The typed input has no number of its own for this end point. Move it anyway and enter the case as eight numbers? The typed text is then replaced.",
  );
  return leave ? null : false;
}

// Returns false where the move was refused, which ends the drag.
function movePoint(name, x, y, { axis } = {}) {
  valueAxis = axis ?? valueAxis;
  const index = "ABCD".indexOf(name);
  if (state.mode === "raw") {
    const moved = movePointInText(index, x, y);
    if (moved !== null) return moved;
  }
  const values = [...shown.points.flatMap((p) => [p.x, p.y])];
  values.splice(2 * index, 2, x, y);
  heldView = heldView ?? shown.view;
  applyCase({ mode: "points", values });
  return true;
}

function settle() {
  heldView = null;
  update();
}

function insertCrMark() {
  const area = $("raw-text");
  area.setRangeText(CR_MARK, area.selectionStart, area.selectionEnd, "end");
  area.focus();
  changeText({ text: area.value });
}

// An edit of the typed input: a problem of the link it came from goes.
function changeText(change) {
  state = { ...state, ...change, problem: null, linked: false, notice: null, bytes: null };
  update();
}

function connect() {
  fields.forEach((field) => field.addEventListener("input", onFieldInput));
  // Typing changes the case but leaves the text area alone, caret included.
  $("raw-text").addEventListener("input", (e) => changeText({ text: e.target.value }));
  $("line-end").addEventListener("change", (e) => changeText({ lineEnd: e.target.value }));
  $("insert-cr").addEventListener("click", insertCrMark);
  // The labels' size follows the screen's width.
  window.addEventListener("resize", () => {
    if (shown.points) fitLabels($("picture"), PICTURE_SIZE);
  });
  $("mode-points").addEventListener("change", () => switchMode("points"));
  $("mode-raw").addEventListener("change", () => switchMode("raw"));
  // A followed link, an address typed in, Back and Forward.
  window.addEventListener("popstate", () => applyCase(addressCase()));
  enableDragging($("picture"), {
    view: () => shown.view,
    point: (name) => shown.points.find((p) => p.name === name),
    move: movePoint,
    settle,
  });
}

connect();
$("points-range").textContent = RANGE_TEXT;
// The page is drawn first with its first answer (the style sheet hides it
// until then).
applyCase(addressCase()).finally(() => {
  document.documentElement.dataset.ready = "";
});
