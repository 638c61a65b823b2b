// A WASI host in memory for one run of the program module, whose four calls
// fd_read, fd_write, fd_fdstat_get and fd_close misbehave where a fault
// says so: the host boundary of the WASI layer, as the POSIX and Win32
// injection replace their layers' system calls. Standard input comes from
// memory, as a regular file, a pipe (pieces of 7 bytes) or a terminal (a
// line per read), or is a directory; standard output is a record, a file or a character device.
// The run goes through the hosts' own loop (web/src/program/host-loop.js).
//
// Exported:
//   CallKinds: the kinds of call, in the order of Outcome.calls.
//   runInjected(program, world) -> Outcome
//       world = { input: Uint8Array, inputKind: "file" | "pipe" | "terminal" | "directory",
//                 characterOutput: bool, faults: [Fault] }
//       Fault = { kind, callNumber, what: "fail" | "short" | "none",
//                 errno, lasting }: the k-th call of `kind` (from 1), and
//       every later one when lasting; a call that two faults name
//       misbehaves as the first says.
//       Outcome = { ended, howItEnded, exitCode, output (latin1 string),
//                   calls: { read, write, fdstat, close }, writeStarts,
//                   fired: [bool], inputAtFault: [number],
//                   transferAtFault: [{ offered, moved } | null] }: the first
//       read or write that each fault made misbehave, with the bytes the input
//       could deliver or the program gave it, and the bytes it moved.
import { runToExit } from "../../web/src/program/host-loop.js";

export const CallKinds = ["read", "write", "fdstat", "close"];

const PipePieceSize = 7;
const CallBudget = 10000;
const Success = 0;
const BadDescriptor = 8;
const FileType = { characterDevice: 2, directory: 3, regularFile: 4, unknown: 0 };
const InputFileType = {
  file: FileType.regularFile,
  pipe: FileType.unknown,
  terminal: FileType.characterDevice,
  directory: FileType.directory,
};
// A host refuses to read a directory, whose rights do not include reading.
const NotCapable = 76;
const LineFeed = 10;

class ProcExit {
  constructor(code) {
    this.code = code;
  }
}

class BudgetReached extends Error {}

// How many bytes of `left` the input gives to a read of `capacity`.
function inputPiece(world, served, capacity) {
  const left = world.input.length - served;
  let size = Math.min(left, capacity);
  if (world.inputKind === "pipe") size = Math.min(size, PipePieceSize - (served % PipePieceSize));
  if (world.inputKind === "terminal") {
    const lineEnd = world.input.indexOf(LineFeed, served);
    if (lineEnd >= 0) size = Math.min(size, lineEnd + 1 - served);
  }
  return size;
}

export function runInjected(program, world) {
  const calls = { read: 0, write: 0, fdstat: 0, close: 0 };
  const fired = world.faults.map(() => false);
  const inputAtFault = world.faults.map(() => 0);
  const transferAtFault = world.faults.map(() => null);
  const output = [];
  const writeStarts = [];
  const closed = new Set();
  let served = 0;
  let memory = null;

  // The fault that the call now made of `kind` meets, if any.
  function faultOf(kind) {
    calls[kind]++;
    if (Object.values(calls).reduce((a, b) => a + b) > CallBudget) throw new BudgetReached();
    const number = calls[kind];
    const at = world.faults.findIndex(
      (fault) =>
        fault.kind === kind &&
        (number === fault.callNumber || (fault.lasting && number > fault.callNumber)),
    );
    if (at < 0) return null;
    if (!fired[at]) inputAtFault[at] = served;
    fired[at] = true;
    return world.faults[at];
  }

  function recordTransfer(fault, offered, moved) {
    const at = world.faults.indexOf(fault);
    if (at >= 0 && transferAtFault[at] === null) transferAtFault[at] = { offered, moved };
  }

  // The module's calls name one buffer each.
  const vector = (iovs) => {
    const view = new DataView(memory.buffer);
    return [view.getUint32(iovs, true), view.getUint32(iovs + 4, true)];
  };
  const setSize = (at, size) => new DataView(memory.buffer).setUint32(at, size, true);

  const calls_ = {
    fd_read(fd, iovs, count, sizeAt) {
      const fault = faultOf("read");
      if (fd !== 0 || closed.has(fd)) return BadDescriptor;
      const [buffer, capacity] = count > 0 ? vector(iovs) : [0, 0];
      if (fault?.what === "fail") return fault.errno;
      if (world.inputKind === "directory") return NotCapable;
      const offered = inputPiece(world, served, capacity);
      let size = offered;
      if (fault?.what === "short" && size > 1) size = Math.floor(size / 2);
      if (fault?.what === "none") size = 0;
      recordTransfer(fault, offered, size);
      new Uint8Array(memory.buffer, buffer, size).set(world.input.subarray(served, served + size));
      served += size;
      setSize(sizeAt, size);
      return Success;
    },
    fd_write(fd, iovs, count, sizeAt) {
      const fault = faultOf("write");
      if ((fd !== 1 && fd !== 2) || closed.has(fd)) return BadDescriptor;
      const [bytes, size] = count > 0 ? vector(iovs) : [0, 0];
      if (fault?.what === "fail") return fault.errno;
      let taken = size;
      if (fault?.what === "short" && size > 1) taken = Math.floor(size / 2);
      if (fault?.what === "none") taken = 0;
      recordTransfer(fault, size, taken);
      if (fd === 1) {
        writeStarts.push(output.length);
        output.push(...new Uint8Array(memory.buffer, bytes, taken));
      }
      setSize(sizeAt, taken);
      return Success;
    },
    fd_fdstat_get(fd, statAt) {
      const fault = faultOf("fdstat");
      if (fd > 2 || closed.has(fd)) return BadDescriptor;
      if (fault?.what === "fail") return fault.errno;
      const output = world.characterOutput ? FileType.characterDevice : FileType.regularFile;
      const type = fd === 0 ? InputFileType[world.inputKind] : output;
      new Uint8Array(memory.buffer, statAt, 24).fill(0);
      new Uint8Array(memory.buffer)[statAt] = type;
      return Success;
    },
    fd_close(fd) {
      const fault = faultOf("close");
      if (fd > 2 || closed.has(fd)) return BadDescriptor;
      // A close that fails leaves the descriptor closed, as on Linux.
      closed.add(fd);
      return fault?.what === "fail" ? fault.errno : Success;
    },
    proc_exit(code) {
      throw new ProcExit(code);
    },
  };

  const instance = new WebAssembly.Instance(program.module, { wasi_snapshot_preview1: calls_ });
  memory = instance.exports.memory;
  const outcome = {
    ended: true,
    howItEnded: "",
    exitCode: -1,
    calls,
    writeStarts,
    fired,
    inputAtFault,
    transferAtFault,
  };
  try {
    const { exitCode, unendedTrap } = runToExit(instance, program.codeStart, {
      start: () => instance.exports._start(),
      exitCodeOf: (error) => (error instanceof ProcExit ? error.code : undefined),
    });
    outcome.exitCode = exitCode;
    if (unendedTrap) Object.assign(outcome, { ended: false, howItEnded: unendedTrap.message });
  } catch (error) {
    if (!(error instanceof BudgetReached)) throw error;
    Object.assign(outcome, { ended: false, howItEnded: `more than ${CallBudget} calls` });
  }
  outcome.output = Buffer.from(output).toString("latin1");
  return outcome;
}
