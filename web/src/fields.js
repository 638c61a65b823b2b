// The eight fields of a case, and the range of the integers they hold:
// each stated here once, for every part of the page.

export const FIELD_IDS = ["ax", "ay", "bx", "by", "cx", "cy", "dx", "dy"];
export const FIELD_NAMES = ["A x", "A y", "B x", "B y", "C x", "C y", "D x", "D y"];
export const POINT_NAMES = ["A", "B", "C", "D"];

export const INT32_MIN = -2147483648;
export const INT32_MAX = 2147483647;
export const RANGE_TEXT = `integers from ${INT32_MIN} to ${INT32_MAX}`;
