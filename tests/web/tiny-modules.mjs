// The smallest modules that end as the program's module ends, or fail to:
// each one's _start traps, and its segments_end_after_trap exits with the
// low 8 bits of the fault code it is given, returns, or traps again. Shared
// by the tests of the page's runner and of the one host loop.
const name = (text) => [text.length, ...Buffer.from(text)];
const section = (id, bytes) => [id, bytes.length, ...bytes];
const body = (code) => [code.length + 1, 0, ...code];

const Unreachable = 0x00;
const End = 0x0b;

// A module whose _start traps (unreachable) and whose
// segments_end_after_trap runs `ending` (its code, without the end).
export function moduleEndingWith(ending) {
  return new Uint8Array([
    ...[0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00],
    // types: () -> (), (i32) -> (), (i32, i32) -> ()
    ...section(1, [3, 0x60, 0, 0, 0x60, 1, 0x7f, 0, 0x60, 2, 0x7f, 0x7f, 0]),
    // function 0: WASI's proc_exit
    ...section(2, [1, ...name("wasi_snapshot_preview1"), ...name("proc_exit"), 0x00, 1]),
    // functions 1 (_start) and 2 (segments_end_after_trap)
    ...section(3, [2, 0, 2]),
    ...section(5, [1, 0, 1]),
    ...section(7, [
      3,
      ...[...name("_start"), 0x00, 1],
      ...[...name("segments_end_after_trap"), 0x00, 2],
      ...[...name("memory"), 0x02, 0],
    ]),
    ...section(10, [2, ...body([Unreachable, End]), ...body([...ending, End])]),
  ]);
}

export const Endings = {
  // proc_exit(faultCode & 0xff)
  exits: [0x20, 0, 0x41, 0xff, 0x01, 0x71, 0x10, 0],
  returns: [],
  traps: [Unreachable],
};
