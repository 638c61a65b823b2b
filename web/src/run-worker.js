// The program run off the page's main thread, for long input: each message
// brings the module the page compiled and the input, and the worker runs it
// through the same runner as the page and sends back the result or the
// error's text.

import { runProgram } from "./run.js";

self.addEventListener("message", async ({ data }) => {
  try {
    const program = { module: data.module, codeStart: data.codeStart };
    const result = await runProgram(program, data.input);
    self.postMessage({ id: data.id, result }, [result.stdout.buffer, result.stderr.buffer]);
  } catch (error) {
    self.postMessage({
      id: data.id,
      error: error instanceof Error ? error.message : String(error),
    });
  }
});
