// The runner's closed standard descriptors (tools/wasi-closed-descriptors.mjs):
// which values name them, and which WASI calls then fail with "bad
// descriptor" before reaching Node's WASI. The program's black-box cases
// with a closed standard input or output show the whole path.
import assert from "node:assert/strict";
import { test } from "node:test";

import { closeDescriptors, closedDescriptors } from "../../tools/wasi-closed-descriptors.mjs";

const BadDescriptor = 8;

test("the variable names standard descriptors only", () => {
  const named = [
    [undefined, []],
    ["", []],
    ["1", [1]],
    ["0,1,2", [0, 1, 2]],
  ];
  for (const [value, descriptors] of named) {
    assert.deepEqual([...closedDescriptors(value)], descriptors, String(value));
  }
  for (const value of ["3", "0, 1", "1,", "01", "stdout"]) {
    assert.throws(() => closedDescriptors(value), /not a standard descriptor/, value);
  }
});

// A stand-in for Node's import object: every call answers 0 and is recorded.
function hostCalls(names) {
  const reached = [];
  const calls = Object.fromEntries(
    names.map((name) => [
      name,
      () => {
        reached.push(name);
        return 0;
      },
    ]),
  );
  return { calls, reached };
}

test("every call that names a closed descriptor fails with bad descriptor, the others reach the host", () => {
  // [call, its arguments, whether it names a closed descriptor]
  const runs = [
    ["fd_write", [1, 16, 1, 32], true],
    ["fd_read", [1, 16, 1, 32], true],
    ["fd_fdstat_get", [1, 16], true],
    ["fd_close", [1], true],
    ["path_open", [1, 0, 16, 4, 0, 0n, 0n, 0, 32], true],
    ["fd_renumber", [3, 1], true],
    ["fd_write", [2, 16, 1, 32], false],
    ["fd_renumber", [3, 4], false],
    ["args_get", [1, 2], false],
  ];
  for (const [name, args, closed] of runs) {
    const { calls, reached } = hostCalls([name]);
    closeDescriptors(calls, new Set([1]));
    const what = `${name}(${args.join(", ")})`;
    assert.equal(calls[name](...args), closed ? BadDescriptor : 0, what);
    assert.deepEqual(reached, closed ? [] : [name], what);
  }
});

test("poll_oneoff stops the run while a descriptor is closed, and nothing changes while none is", () => {
  const { calls } = hostCalls(["poll_oneoff", "fd_write"]);
  const original = { ...calls };
  closeDescriptors(calls, new Set());
  assert.deepEqual(calls, original);
  closeDescriptors(calls, new Set([0]));
  assert.throws(() => calls.poll_oneoff(0, 0, 1, 0), /poll_oneoff/);
});
