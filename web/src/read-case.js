// What the program reads from an input, told by the program itself: the
// module's second entry point (segments_read_case) runs the program's own
// reader over the bytes, on a fresh instance whose standard input they are,
// and leaves at the address it returns the record that app/read_case.h
// lays out. The page draws these values and words its messages from them.

import { File, OpenFile, WASI } from "@bjorn3/browser_wasi_shim";

// The record's words: values[8], starts[8], ends[8], failedStatement,
// failedValue, code.
const STARTS = 8;
const ENDS = 16;
const FAILED_STATEMENT = 24;
const FAILED_VALUE = 25;
const CODE = 26;
const NO_TOKEN = 0xffffffff;

// A fresh instance of the program's module, whose standard input is the
// bytes `input`, for one call of one of its entry points.
export function freshInstance(program, input) {
  const wasi = new WASI(
    ["segments"],
    [],
    [
      new OpenFile(new File(input, { readonly: true })),
      new OpenFile(new File([])),
      new OpenFile(new File([])),
    ],
  );
  const instance = new WebAssembly.Instance(program.module, {
    wasi_snapshot_preview1: wasi.wasiImport,
  });
  wasi.inst = instance;
  return instance;
}

// { values, tokens, failure } for the bytes `input`: the eight values in
// input order; each value's token { start, end } in bytes, or null for a
// value that the end of the input gave; failure null, or { statement (1 or
// 2), value (the index of the value whose read failed, 8 for the line
// end), code (the run-time error number) }, after which no value is read.
export function readCase(program, input) {
  const instance = freshInstance(program, input);
  const at = instance.exports.segments_read_case();
  const view = new DataView(instance.exports.memory.buffer);
  const word = (index) => view.getUint32(at + 4 * index, true);
  const indexes = [0, 1, 2, 3, 4, 5, 6, 7];
  const statement = word(FAILED_STATEMENT);
  const failure = statement ? { statement, value: word(FAILED_VALUE), code: word(CODE) } : null;
  const read = failure ? (i) => i < failure.value : () => true;
  return {
    values: indexes.map((i) => (read(i) ? view.getInt32(at + 4 * i, true) : 0)),
    tokens: indexes.map((i) =>
      word(STARTS + i) === NO_TOKEN ? null : { start: word(STARTS + i), end: word(ENDS + i) },
    ),
    failure,
  };
}
