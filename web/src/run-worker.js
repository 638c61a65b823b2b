// The program run off the page's main thread, for long input: the worker
// loads the module once and runs it on each input it is sent, through the
// same runner as the page, and sends back the result or the error's text.

import { loadProgram, runProgram } from "./run.js";

const program = loadProgram("segments.wasm");

self.addEventListener("message", async ({ data }) => {
  try {
    const result = await runProgram(await program, data.input);
    self.postMessage({ id: data.id, result }, [result.stdout.buffer, result.stderr.buffer]);
  } catch (error) {
    self.postMessage({
      id: data.id,
      error: error instanceof Error ? error.message : String(error),
    });
  }
});
