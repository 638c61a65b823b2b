// Keeps every label of the picture inside it: a label whose box, as drawn at
// the font size in use (larger on a phone), crosses an edge is moved back
// in. Their widths are known only once drawn, hence in the page.

const MARGIN = 2;

function shiftInto(low, length, size) {
  if (low < MARGIN) return MARGIN - low;
  if (low + length > size - MARGIN) return Math.max(MARGIN - low, size - MARGIN - low - length);
  return 0;
}

// Moves the texts of `svg` (a picture `size` units square) inside it.
// All boxes are read before any label moves: a move between two reads
// would lay the picture out again for each label.
export function fitLabels(svg, size) {
  const texts = Array.from(svg.querySelectorAll("text"));
  const boxes = texts.map((text) => text.getBBox());
  texts.forEach((text, i) => {
    const box = boxes[i];
    const dx = shiftInto(box.x, box.width, size);
    const dy = shiftInto(box.y, box.height, size);
    if (dx) text.setAttribute("x", String(Number(text.getAttribute("x")) + dx));
    if (dy) text.setAttribute("y", String(Number(text.getAttribute("y")) + dy));
  });
}
