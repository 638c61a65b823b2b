// Traps of the segments WebAssembly module, for any host that runs it (the
// Node runner tools/wasi-run.mjs and the web page). A trap ends the module's
// running call at once; the host hands it back to the same instance, which
// writes its buffered output and the run-time error message and exits, as a
// native program does after a processor fault. No dependencies.
//
// Exported functions:
//   codeSectionStart(bytes)
//       The offset, in the module's bytes (an ArrayBuffer or typed array),
//       where the code section's contents begin; code locations count from
//       there, as the module's DWARF does. -1 when the module has no code.
//   faultCodeOfTrap(error)
//       The fault code (the runtime's table: 0xC0000005 access violation,
//       ...) that a trap stands for; 0 for one that has no row there.
//   trapLocation(error, codeStart)
//       The offset in the code section of the instruction that trapped,
//       from the error's stack; 0 when the stack does not show it.
//   isTrap(error)
//       Whether `error` is a trap of the module rather than a fault of the host.
//   endAfterTrap(instance, error, codeStart)
//       Calls the module's segments_end_after_trap on `instance` with the
//       trap's fault code and location. The module then exits through WASI's
//       proc_exit, whatever the host does there (throws, or ends the process).

const AccessViolation = 0xc0000005;
const IntegerDivideByZero = 0xc0000094;
const IntegerOverflow = 0xc0000095;
const StackOverflow = 0xc00000fd;
const IllegalInstruction = 0xc000001d;

// The engine's words for each trap: V8's, as Node and Chromium give them,
// and SpiderMonkey's where they differ.
const FaultCodeByMessage = [
  [/out of bounds/, AccessViolation],
  [/null function|signature mismatch|indirect call/, AccessViolation],
  [/divide by zero|remainder by zero/, IntegerDivideByZero],
  [/integer overflow|divide result unrepresentable/, IntegerOverflow],
  [/unreachable/, IllegalInstruction],
];

// Running out of the engine's own stack is no RuntimeError: V8 throws a
// RangeError, SpiderMonkey an InternalError ("too much recursion").
const StackExhausted = /call stack|too much recursion/i;

const CodeSectionId = 10;

function readUnsigned(bytes, at) {
  let value = 0;
  let shift = 0;
  for (;;) {
    const byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
    if ((byte & 0x80) === 0) return [value, at];
  }
}

export function codeSectionStart(bytes) {
  const view = ArrayBuffer.isView(bytes)
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    : new Uint8Array(bytes);
  let at = 8; // magic and version
  while (at < view.length) {
    const id = view[at];
    const [size, contents] = readUnsigned(view, at + 1);
    if (id === CodeSectionId) return contents;
    at = contents + size;
  }
  return -1;
}

function isStackExhausted(error) {
  return !(error instanceof WebAssembly.RuntimeError) && StackExhausted.test(String(error?.message));
}

export function isTrap(error) {
  return error instanceof WebAssembly.RuntimeError || isStackExhausted(error);
}

export function faultCodeOfTrap(error) {
  if (isStackExhausted(error)) return StackOverflow;
  for (const [pattern, code] of FaultCodeByMessage) {
    if (pattern.test(error.message)) return code;
  }
  return 0;
}

export function trapLocation(error, codeStart) {
  // A frame of module code reads "...wasm-function[N]:0xOFFSET", the offset
  // counted from the module's first byte; the first one is the trap's.
  const match = /wasm-function\[\d+\]:0x([0-9a-f]+)/.exec(String(error.stack));
  if (!match || codeStart < 0) return 0;
  const offset = parseInt(match[1], 16) - codeStart;
  return offset > 0 ? offset : 0;
}

export function endAfterTrap(instance, error, codeStart) {
  instance.exports.segments_end_after_trap(faultCodeOfTrap(error), trapLocation(error, codeStart));
}
