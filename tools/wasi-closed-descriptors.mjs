// Standard descriptors that a module must find not open, for
// tools/wasi-run.mjs. Node opens /dev/null on a standard descriptor that is
// closed when it starts, before any script runs, so the runner cannot tell
// such a descriptor from a real /dev/null: whoever starts it names the
// descriptors it closed in SEGMENTS_CLOSED_DESCRIPTORS ("0", "1", "0,1",
// ...). Node's WASI refuses a host descriptor that is not open, so the
// module's descriptor stays on that /dev/null, and every call that names it
// fails here with WASI's "bad descriptor" before reaching the host, as every
// call on a descriptor that is not open fails on a POSIX system.

export const ClosedDescriptorsVariable = "SEGMENTS_CLOSED_DESCRIPTORS";

const BadDescriptor = 8; // WASI's errno "badf"
const StandardDescriptors = ["0", "1", "2"];

// The descriptors named by the variable's value; throws on any other name.
export function closedDescriptors(value) {
  if (!value) return new Set();
  const names = value.split(",");
  const stray = names.find((name) => !StandardDescriptors.includes(name));
  if (stray !== undefined) {
    throw new Error(
      `${ClosedDescriptorsVariable}: "${stray}" is not a standard descriptor (0, 1 or 2)`,
    );
  }
  return new Set(names.map(Number));
}

// How many leading arguments of a call are descriptors: fd_renumber names
// two, the other fd_, path_ and sock_ calls one, the rest none.
function descriptorArguments(name) {
  if (name === "fd_renumber") return 2;
  return /^(fd|path|sock)_/.test(name) ? 1 : 0;
}

// Makes the WASI calls of `calls` (the preview 1 import object) fail on the
// `closed` descriptors. poll_oneoff names descriptors inside its
// subscriptions, which nothing here reads: a module that calls it while a
// descriptor is closed stops the run rather than poll Node's /dev/null.
export function closeDescriptors(calls, closed) {
  if (closed.size === 0) return;
  for (const [name, call] of Object.entries(calls)) {
    const count = descriptorArguments(name);
    if (count === 0) continue;
    calls[name] = (...args) =>
      args.slice(0, count).some((fd) => closed.has(fd)) ? BadDescriptor : call(...args);
  }
  calls.poll_oneoff = () => {
    throw new Error("wasi-run: poll_oneoff while a standard descriptor is closed");
  };
}
