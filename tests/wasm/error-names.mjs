// The error numbers that the WASI layer's tests expect, from the two
// systems' own lists and not from the module: WASI's error names and
// numbers from wasi-libc's header (SEGMENTS_WASI_HEADER, its wasi/api.h),
// Linux's numbers for the same names from Python's errno module, which has
// every name of the system's errno headers.
//
// Exported:
//   WasiErrors              [[name, number]] of every WASI error but success
//   WasiNumber              { NAME: number }
//   UndefinedWasiError      one past WASI's last number
//   UnknownErrorNumber      the run-time error of a WASI error with no name
//   linuxNumber(wasiError)  the Linux number of the error of the same name
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import process from "node:process";

const HeaderPath = process.env.SEGMENTS_WASI_HEADER ?? "/usr/include/wasm32-wasi/wasi/api.h";

export const WasiErrors = [
  ...readFileSync(HeaderPath, "latin1").matchAll(
    /#define __WASI_ERRNO_(\w+) \(UINT16_C\((\d+)\)\)/g,
  ),
]
  .map(([, name, number]) => [name, Number(number)])
  .filter(([name]) => name !== "SUCCESS");
if (WasiErrors.length === 0) throw new Error(`${HeaderPath}: no __WASI_ERRNO_ definitions`);

export const WasiNumber = Object.fromEntries(WasiErrors);
export const UndefinedWasiError = Math.max(...WasiErrors.map(([, number]) => number)) + 1;
export const UnknownErrorNumber = 255;

const LinuxErrors = JSON.parse(
  execFileSync("python3", [
    "-c",
    "import errno, json; print(json.dumps({n: getattr(errno, n) for n in dir(errno) if n[0] == 'E'}))",
  ]),
);

// "Not capable" has no Linux name: a host that refuses what a descriptor's
// rights don't allow is refusing access.
const linuxNameOf = (name) => (name === "NOTCAPABLE" ? "EACCES" : `E${name}`);

export function linuxNumber(wasiError) {
  const found = WasiErrors.find(([, number]) => number === wasiError);
  if (!found) return UnknownErrorNumber;
  const number = LinuxErrors[linuxNameOf(found[0])];
  if (number === undefined) throw new Error(`Linux has no ${linuxNameOf(found[0])}`);
  return number;
}
