// The one loop by which a host runs an instance of the program module to
// its end: the page's runner (web/src/run.js) and Node's
// (tools/wasi-instance.mjs) both run through it, and differ only in their
// WASI and in how their proc_exit ends the module's call. No dependencies
// beyond traps.js.
//
// The rule for every run:
//   - _start exits through proc_exit with its code; a _start that returns
//     exits 0 (a C main that returns 0 does not call proc_exit).
//   - A trap is handed back to the instance (traps.js), whose ending must
//     end the run through proc_exit or trap again. An ending that returns
//     has not ended the run, and its output may not all be out: that is an
//     EndingReturnedError, never an exit code.
//   - An ending that traps MostTrapsInARow times gives
//     TrapsExhaustedExitCode, with the last trap.
//
// Exported:
//   runToExit(instance, codeStart, { start, exitCodeOf })
//       `start()` runs the module's _start through the host's WASI and
//       returns what that gives when _start returns; `exitCodeOf(error)` is
//       the exit code when `error` is how the host's proc_exit ended the
//       call, else undefined. Returns { exitCode, unendedTrap }:
//       unendedTrap is null, or the last trap when the bound ran out.
//   EndingReturnedError
//       Thrown when the module's ending returned without exiting.

import { endAfterTrap, handBackTraps, isTrap, TrapsExhaustedExitCode } from "./traps.js";

export class EndingReturnedError extends Error {
  constructor(trap) {
    super("the module's ending after a trap returned without exiting", { cause: trap });
    this.name = "EndingReturnedError";
  }
}

// { exitCode } when the call exits, { trap } when it traps, { returned }
// when it comes back; any other error is the host's and goes on up.
function outcomeOf(call, exitCodeOf) {
  try {
    return { returned: call() };
  } catch (error) {
    const exitCode = exitCodeOf(error);
    if (exitCode !== undefined) return { exitCode };
    if (isTrap(error)) return { trap: error };
    throw error;
  }
}

export function runToExit(instance, codeStart, { start, exitCodeOf }) {
  const started = outcomeOf(start, exitCodeOf);
  if (!started.trap) {
    return { exitCode: started.exitCode ?? started.returned ?? 0, unendedTrap: null };
  }
  let exitCode = TrapsExhaustedExitCode;
  const unendedTrap = handBackTraps(started.trap, (trap) => {
    const ended = outcomeOf(() => endAfterTrap(instance, trap, codeStart), exitCodeOf);
    if (ended.trap) return ended.trap;
    if (ended.exitCode === undefined) throw new EndingReturnedError(trap);
    exitCode = ended.exitCode;
    return null;
  });
  return { exitCode, unendedTrap };
}
