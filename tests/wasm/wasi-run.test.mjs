// Node's runner of the module (tools/wasi-run.mjs) where it meets Node
// rather than the module: SIGUSR1, and a trap whose stack shows no frame of
// the module. SEGMENTS_PROGRAM and SEGMENTS_TRAP_PROGRAM name the modules.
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

test("a trap whose stack shows no frame of the module still has its whole message, at location 1", () => {
  const run = spawnSync("node", ["--stack-trace-limit=0", Runner, TrapProgram, "out-of-bounds"], {
    input: "",
    encoding: "latin1",
  });
  assert.equal(run.status, 216);
  assert.equal(run.stdout, "Yes\r\nRuntime error 216 at 00000001\0\r\n");
});
