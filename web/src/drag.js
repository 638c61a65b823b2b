// Moves end points in the picture: a pointer drags a point's handle, the
// keys move a focused handle: the arrow keys by 1, or by a grid step with
// Shift; Page Up and Page Down up and down by ten grid steps; Home and End
// left and right by ten. The grid step is the one shown when the first key
// was pressed, kept until the focus leaves the picture, so that a repeated
// key moves by the same amount however the picture refits. Positions snap
// to integers; the picture calls back with the new point.

import { snapToInteger } from "./scale.js";

// [dx, dy, the move's unit: "one", "step" with Shift, or "ten" steps].
const KEY_STEPS = {
  ArrowLeft: [-1, 0, "one"],
  ArrowRight: [1, 0, "one"],
  ArrowUp: [0, 1, "one"],
  ArrowDown: [0, -1, "one"],
  PageUp: [0, 1, "ten"],
  PageDown: [0, -1, "ten"],
  Home: [-1, 0, "ten"],
  End: [1, 0, "ten"],
};

function pictureCoordinates(svg, event) {
  const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(
    svg.getScreenCTM().inverse(),
  );
  return { px: point.x, py: point.y };
}

function handleName(target) {
  return target.closest?.(".handle")?.dataset.point;
}

// `picture` gives the current view and points and takes the moves:
// { view(), point(name), move(name, x, y, { axis }), settle() }, where a
// key's move names the axis it moved ("x" or "y"); move returns false where
// it refuses the move.
export function enableDragging(svg, picture) {
  let dragged = null;
  // The pointer is captured by the picture itself: each move redraws the
  // handles, and a capture by the old handle would be lost with it.
  svg.addEventListener("pointerdown", (event) => {
    dragged = handleName(event.target);
    if (!dragged) return;
    svg.setPointerCapture(event.pointerId);
    event.preventDefault();
  });
  svg.addEventListener("pointermove", (event) => {
    if (!dragged) return;
    const { px, py } = pictureCoordinates(svg, event);
    const { x, y } = picture.view().toPlane(px, py);
    const point = picture.point(dragged);
    const [nx, ny] = [snapToInteger(x), snapToInteger(y)];
    // A move the picture refuses ends the drag.
    if ((nx !== point.x || ny !== point.y) && picture.move(dragged, nx, ny) === false)
      dragged = null;
  });
  const release = () => {
    if (dragged) picture.settle();
    dragged = null;
  };
  svg.addEventListener("pointerup", release);
  svg.addEventListener("pointercancel", release);
  let keyStep = null;
  svg.addEventListener("keydown", (event) => {
    if (!KEY_STEPS[event.key] || !handleName(event.target)) return;
    keyStep = keyStep ?? picture.view().step;
    onKey(event, picture, keyStep);
  });
  // A redraw replaces the focused handle and focuses the new one in the
  // same task: only a focus still outside afterwards has left.
  svg.addEventListener("focusout", () => {
    setTimeout(() => {
      if (!svg.contains(document.activeElement)) keyStep = null;
    });
  });
}

function onKey(event, picture, gridStep) {
  const name = handleName(event.target);
  const [dx, dy, unit] = KEY_STEPS[event.key];
  event.preventDefault();
  const size = unit === "ten" ? 10 * gridStep : unit === "one" && event.shiftKey ? gridStep : 1;
  const point = picture.point(name);
  picture.move(name, snapToInteger(point.x + dx * size), snapToInteger(point.y + dy * size), {
    axis: dx ? "x" : "y",
  });
  picture.settle();
}
