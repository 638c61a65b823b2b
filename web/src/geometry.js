// What the picture must show besides the program's answer: whether a segment
// shrinks to a point or both lie on one line. Exact, in big integers: these
// are facts about the plane, while the verdict is always the program's.

function cross(o, p, q) {
  const [ox, oy, px, py, qx, qy] = [o.x, o.y, p.x, p.y, q.x, q.y].map(BigInt);
  return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
}

function samePoint(p, q) {
  return p.x === q.x && p.y === q.y;
}

// "point" when either segment's two end points coincide, "one-line" when
// all four end points lie on one line, else "general".
export function pairShape([a, b, c, d]) {
  if (samePoint(a, b) || samePoint(c, d)) return "point";
  if (cross(a, b, c) === 0n && cross(a, b, d) === 0n) return "one-line";
  return "general";
}

// Why the program answers "Yes" without a crossing point, for the two
// shapes that give it (its geometry is exact: no other pair does).
export const YES_WITHOUT_POINT = {
  point:
    "A segment whose two end points coincide has no direction, so every cross product the program tests with it is 0: " +
    "it finds the segments parallel with an end point on the other's line, and answers Yes wherever the point lies.",
  "one-line":
    "Segments on one line answer Yes even where they do not overlap: the program checks only that they are parallel " +
    "and that an end point lies on the other segment's line, and makes no overlap test.",
};
