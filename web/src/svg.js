// Turns the picture's element tree into SVG nodes in the page.

const SVG_NS = "http://www.w3.org/2000/svg";

function element(node) {
  const el = document.createElementNS(SVG_NS, node.tag);
  for (const [name, value] of Object.entries(node.attrs)) el.setAttribute(name, String(value));
  if (node.text !== undefined) el.textContent = node.text;
  for (const child of node.children) el.append(element(child));
  return el;
}

// Replaces what `layer` (a <g> of the picture) shows with `tree`.
export function drawInto(layer, tree) {
  layer.replaceChildren(element(tree));
}
