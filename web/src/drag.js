// Moves end points in the picture: a pointer drags a point's handle, the
// arrow keys move a focused handle (by 1, or by a grid step with Shift).
// Positions snap to integers; the picture calls back with the new point.

import { snapToInteger } from "./scale.js";

const KEY_STEPS = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, 1],
  ArrowDown: [0, -1],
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
// { view(), point(name), move(name, x, y), settle() }; move returns false
// where it refuses the move.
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
  svg.addEventListener("keydown", (event) => onKey(event, picture));
}

function onKey(event, picture) {
  const name = handleName(event.target);
  const step = KEY_STEPS[event.key];
  if (!name || !step) return;
  event.preventDefault();
  const size = event.shiftKey ? picture.view().step : 1;
  const point = picture.point(name);
  picture.move(
    name,
    snapToInteger(point.x + step[0] * size),
    snapToInteger(point.y + step[1] * size),
  );
  picture.settle();
}
