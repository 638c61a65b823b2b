// The batch runner of the WebAssembly build, on the host's side: the program
// module once per record of this program's standard input, each run in a
// fresh instance of the module compiled once. The module cannot end a run
// and come back to a caller (that needs the exception-handling proposal), so
// a run's end is its instance's end, as in a process of its own.
//
//   node tests/batch/batch_runner.mjs build/wasm/segments.wasm <records >answers
//
// Records and answers are those of batch_runner.cpp, both ways binary:
//   in:   <length> LF <length bytes: the run's standard input>
//   out:  <length> LF <length bytes: the run's standard output> <exit code> LF
// Each answer is written before the next record is read. The input ends at
// its end before a record's length; any other input is reported on standard
// error and ends the runner with exit code 2.
//
// Each run's standard input is a file that holds the record's bytes and its
// standard output a file, so that the output is written when its buffer
// fills and at the end, as to the pipe of the black-box tests. A trap ends a
// run as the command-line runner ends it: with the run-time error message
// that the fault table gives.
import {
  closeSync,
  existsSync,
  mkdtempSync,
  openSync,
  readFileSync,
  readSync,
  rmSync,
  writeFileSync,
  writeSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";

import { compileProgram, runInstance } from "../../tools/wasi-instance.mjs";

const MalformedInput = 2;
const LargestRecord = 1 << 30;

// Node 20's WASI has been seen to end the process (a segmentation fault, or
// a failed check in V8's deoptimiser) after some thousands of instances
// made in a row without a collection between them; collecting after every
// hundred runs kept 240,000 runs of a small module whole.
const RunsBetweenCollections = 100;
setFlagsFromString("--expose-gc");
const collectGarbage = runInNewContext("gc");

function refuse(why, record) {
  process.stderr.write(`batch_runner: record ${record}: ${why}\n`);
  process.exit(MalformedInput);
}

// Standard input read in blocks, synchronously, so that an answer goes out
// before the runner waits for the next record.
class RecordReader {
  constructor(fd) {
    this.fd = fd;
    this.block = Buffer.alloc(65536);
    this.start = 0;
    this.end = 0;
    this.ended = false;
  }

  fill() {
    if (this.ended) return false;
    let got;
    try {
      got = readSync(this.fd, this.block, 0, this.block.length, null);
    } catch (error) {
      if (error.code === "EAGAIN") return this.fill();
      if (error.code === "EOF") got = 0;
      else throw error;
    }
    this.start = 0;
    this.end = got;
    if (got === 0) this.ended = true;
    return got > 0;
  }

  // The next byte, or -1 at the end of the input.
  byte() {
    if (this.start === this.end && !this.fill()) return -1;
    return this.block[this.start++];
  }

  // Exactly `length` bytes, or fewer where the input ends first.
  bytes(length) {
    const into = Buffer.alloc(length);
    let have = 0;
    while (have < length) {
      if (this.start === this.end && !this.fill()) break;
      const take = Math.min(length - have, this.end - this.start);
      this.block.copy(into, have, this.start, this.start + take);
      this.start += take;
      have += take;
    }
    return into.subarray(0, have);
  }
}

// "<digits> LF"; null at the end of the input before the first digit.
function readLength(reader, record) {
  let c = reader.byte();
  if (c === -1) return null;
  let length = 0;
  let digits = 0;
  for (; c >= 0x30 && c <= 0x39; c = reader.byte(), ++digits) {
    length = length * 10 + (c - 0x30);
    if (length > LargestRecord) refuse("the length is too large", record);
  }
  if (digits === 0 || c !== 0x0a) refuse("a length is decimal digits and LF", record);
  return length;
}

// One run: the record's bytes as a file on standard input, the output
// collected in a file. Returns the output bytes and the exit code.
function runRecord(program, input, folder) {
  const inputPath = join(folder, "input");
  const outputPath = join(folder, "output");
  writeFileSync(inputPath, input);
  const stdin = openSync(inputPath, "r");
  const stdout = openSync(outputPath, "w");
  let exitCode;
  try {
    exitCode = runInstance(program, ["segments"], { stdin, stdout, stderr: 2 });
  } finally {
    closeSync(stdin);
    closeSync(stdout);
  }
  return { output: readFileSync(outputPath), exitCode };
}

// The records' files in memory where a memory file system is mounted: on a
// disk, the write and truncation of two files per run made the runner
// wait for the disk more than it ran (200 runs/s in place of 770).
function recordFolder() {
  const base = existsSync("/dev/shm") ? "/dev/shm" : tmpdir();
  return mkdtempSync(join(base, "segments-batch-"));
}

function writeAll(bytes) {
  for (let at = 0; at < bytes.length;) at += writeSync(1, bytes, at, bytes.length - at);
}

function main(argv) {
  if (argv.length !== 1) {
    process.stderr.write("usage: node batch_runner.mjs MODULE.wasm <records >answers\n");
    return MalformedInput;
  }
  const program = compileProgram(argv[0]);
  const folder = recordFolder();
  try {
    const reader = new RecordReader(0);
    for (let record = 1; ; ++record) {
      const length = readLength(reader, record);
      if (length === null) break;
      const input = reader.bytes(length);
      if (input.length !== length) refuse("fewer bytes than the length says", record);
      const { output, exitCode } = runRecord(program, input, folder);
      writeAll(
        Buffer.concat([Buffer.from(`${output.length}\n`), output, Buffer.from(`${exitCode}\n`)]),
      );
      if (record % RunsBetweenCollections === 0) collectGarbage();
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  return 0;
}

process.exitCode = main(process.argv.slice(2));
