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
const Runner = new URL("../../tools/wasi-run.mjs", import.meta.url).pathname;

test("SIGUSR1 while the module waits for input ends the run by that signal, and opens no inspector", async () => {
  const run = spawn("node", [Runner, Program], { stdio: ["pipe", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  run.stdout.on("data", (bytes) => (stdout += bytes));
  run.stderr.on("data", (bytes) => (stderr += bytes));
  // The first line is read once the module runs; the run then waits for the second.
  run.stdin.write("0 0 2 2\n");
  await new Promise((resolve) => setTimeout(resolve, 500));
  run.kill("SIGUSR1");
  // A runner that lived on would end with the answer once its input ends.
  setTimeout(() => run.stdin.end("0 2 2 0\n"), 2000).unref();
  const [code, signal] = await once(run, "exit");
  assert.deepEqual([code, signal], [null, "SIGUSR1"]);
  assert.equal(stdout, "");
  assert.doesNotMatch(stderr, /Debugger listening/);
});

test("SIGUSR1 while Node starts, before the runner's first line, still ends the run by that signal", async () => {
  for (const delay of [0, 10, 30, 60]) {
    const run = spawn("node", [Runner, Program], { stdio: ["pipe", "pipe", "ignore"] });
    let stdout = "";
    run.stdout.on("data", (bytes) => (stdout += bytes));
    await new Promise((resolve) => setTimeout(resolve, delay));
    run.kill("SIGUSR1");
    setTimeout(() => run.stdin.end("0 0 2 2\n0 2 2 0\n"), 2000).unref();
    const [code, signal] = await once(run, "exit");
    assert.deepEqual([code, signal, stdout], [null, "SIGUSR1", ""], `SIGUSR1 after ${delay} ms`);
  }
});

// Exit 250, which no run-time error gives (tools/wasi-run.mjs).
const HostFailureExitCode = 250;

function underLimit(limit) {
  return spawnSync("sh", ["-c", `ulimit ${limit} && exec node "$0" "$1"`, Runner, Program], {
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

test("under descriptor limits from 24 down to 3: the answer, then the runner's one line, then Node's own failure", () => {
  const endings = [];
  for (let limit = 24; limit >= 3; limit--)
    endings.push(descriptorEnding(underLimit(`-n ${limit}`)));
  const bands = endings.filter((ending, at) => ending !== endings[at - 1]);
  assert.deepEqual(bands, ["whole", "said", "Node"], endings.join(", "));
});

test("a trap whose stack shows no frame of the module still has its whole message, at location 1", () => {
  const run = spawnSync("node", ["--stack-trace-limit=0", Runner, TrapProgram, "out-of-bounds"], {
    input: "",
    encoding: "latin1",
  });
  assert.equal(run.status, 216);
  assert.equal(run.stdout, "Yes\r\nRuntime error 216 at 00000001\0\r\n");
});
