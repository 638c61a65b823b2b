// Turns the picture's element tree into SVG nodes in the page.

const SVG_NS = "http://www.w3.org/2000/svg";

function element(spec) {
  const el = document.createElementNS(SVG_NS, spec.tag);
  for (const [name, value] of Object.entries(spec.attrs)) el.setAttribute(name, String(value));
  if (spec.text !== undefined) el.textContent = spec.text;
  for (const child of spec.children) el.append(element(child));
  return el;
}

// Replaces what `layer` (a <g> of the picture) shows with `tree`.
export function drawInto(layer, tree) {
  layer.replaceChildren(element(tree));
}
