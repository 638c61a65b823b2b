// Node's runner of the module (tools/wasi-run.mjs) where it meets Node
// rather than the module: SIGUSR1, limits under which Node cannot run the
// module, and a trap whose stack shows no frame of the module.
// SEGMENTS_PROGRAM and SEGMENTS_TRAP_PROGRAM name the modules.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import process from "node:process";
import { test } from "node:test";

const Program = process.env.SEGMENTS_PROGRAM ?? "build/wasm/segments.wasm";
const TrapProgram =
  process.env.SEGMENTS_TRAP_PROGRAM ?? "build/wasm/tests/wasm/wasm_trap_program.wasm";
const Runner = new URL("../../tools/wasi-run", import.meta.url).pathname;

// Words that Node writes to standard error whenever it starts its inspector,
// or fails to for a port in use.
const InspectorStarted = /Debugger listening|Starting inspector/;

// Runs the runner on a crossing, its input written `inputAfter` ms after the
// start, and SIGUSR1 sent `signalAfter` ms after it.
async function runWithSigusr1(signalAfter, inputAfter) {
  const run = spawn(Runner, [Program], { stdio: ["pipe", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  run.stdout.on("data", (bytes) => (stdout += bytes));
  run.stderr.on("data", (bytes) => (stderr += bytes));
  // A runner that the signal ended takes no input.
  run.stdin.on("error", () => {});
  await new Promise((resolve) => setTimeout(resolve, signalAfter));
  run.kill("SIGUSR1");
  setTimeout(() => run.stdin.end("0 0 2 2\n0 2 2 0\n"), inputAfter).unref();
  const [code, signal] = await once(run, "exit");
  return { code, signal, stdout, stderr };
}

// Before Node starts, the signal ends the shell that starts it; once Node
// runs, it has no effect, and the run gives its answer.
const EndedBySignal = [null, "SIGUSR1", ""];
const Answered = [0, null, "Yes\r\n1.000,1.000"];

test("SIGUSR1 while the module waits for input opens no inspector, and the run goes on", async () => {
  const run = await runWithSigusr1(500, 500);
  assert.doesNotMatch(run.stderr, InspectorStarted);
  assert.deepEqual([run.code, run.signal, run.stdout], Answered);
});

test("SIGUSR1 at every millisecond from 0 to 100 after the start never opens the inspector", async () => {
  for (let delay = 0; delay <= 100; delay++) {
    const run = await runWithSigusr1(delay, 0);
    assert.doesNotMatch(run.stderr, InspectorStarted, `SIGUSR1 after ${delay} ms`);
    const ending = [run.code, run.signal, run.stdout];
    assert.ok(
      [EndedBySignal, Answered].some((expected) => expected.every((part, i) => part === ending[i])),
      `SIGUSR1 after ${delay} ms: ${JSON.stringify(ending)}`,
    );
  }
});

// Exit 250, which no run-time error gives (tools/wasi-run.mjs).
const HostFailureExitCode = 250;

function underLimit(limit) {
  return spawnSync("sh", ["-c", `ulimit ${limit} && exec "$0" "$1"`, Runner, Program], {
    input: "0 0 2 2\n0 2 2 0\n",
    encoding: "latin1",
  });
}

test("where V8 cannot reserve the module's memory, one line says so, and the exit code is no run-time error's", () => {
  // 4 GiB of address space: Node starts, and the module's memory, which V8
  // reserves with its guard regions, does not fit.
  const run = underLimit("-v 4194304");
  assert.equal(run.status, HostFailureExitCode);
  assert.equal(run.stdout, "");
  assert.match(run.stderr, /^wasi-run: Node cannot reserve the module's memory[^\n]*\n$/);
});

// How a run under a descriptor limit ended: "whole" (the answer), "said"
// (the runner's one line and exit 250), or "Node" (Node failed before the
// runner could run: a crash, or exit 1 or 127 as Node loads its files).
function descriptorEnding(run) {
  if (run.status === 0 && run.stdout === "Yes\r\n1.000,1.000") return "whole";
  if (run.status === HostFailureExitCode && /^wasi-run: [^\n]*\n$/.test(run.stderr)) return "said";
  if (run.stdout === "" && run.status !== 0 && run.status !== HostFailureExitCode) return "Node";
  return `exit ${run.status}, ${JSON.stringify(run.stdout)}`;
}

// The runner's own line shows only in a band where Node has started but
// the runner can't load; a Node that needs more descriptors to start than
// the runner does has no such band.
test("under descriptor limits from 24 down to 3: the answer, then (maybe) the runner's one line, then Node's own failure", () => {
  const endings = [];
  for (let limit = 24; limit >= 3; limit--)
    endings.push(descriptorEnding(underLimit(`-n ${limit}`)));
  const bands = endings.filter((ending, at) => ending !== endings[at - 1]);
  const expected = bands.includes("said") ? ["whole", "said", "Node"] : ["whole", "Node"];
  assert.deepEqual(bands, expected, endings.join(", "));
});

test("a trap whose stack shows no frame of the module still has its whole message, at location 1", () => {
  const run = spawnSync(Runner, [TrapProgram, "out-of-bounds"], {
    env: { ...process.env, NODE_OPTIONS: "--stack-trace-limit=0" },
    input: "",
    encoding: "latin1",
  });
  assert.equal(run.status, 216);
  assert.equal(run.stdout, "Yes\r\nRuntime error 216 at 00000001\0\r\n");
});

test("a module that is missing or no WebAssembly is said in one line, with the host's exit code", () => {
  for (const module of ["/nonexistent/segments.wasm", new URL(import.meta.url).pathname]) {
    const run = spawnSync(Runner, [module], { input: "", encoding: "latin1" });
    assert.equal(run.status, HostFailureExitCode, module);
    assert.equal(run.stdout, "", module);
    assert.match(
      run.stderr,
      /^wasi-run: [^\n]*(cannot read it|no WebAssembly module)[^\n]*\n$/,
      module,
    );
  }
});
