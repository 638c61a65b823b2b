// What the browser test and the page benchmark share: the built page served
// on 127.0.0.1, Debian's chromium driven by playwright-core, and the native
// program to compare with.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import process from "node:process";

import { chromium } from "playwright-core";

import { serveFolder } from "../../tools/serve-web.mjs";

export const PAGE_DIR = process.env.SEGMENTS_WEB_DIR ?? "build/web";
const CHROMIUM = process.env.SEGMENTS_CHROMIUM ?? "/usr/bin/chromium";

// The system's browser, never one that a package downloads. As root,
// chromium runs only without its sandbox.
export async function startBrowser() {
  const args = process.getuid?.() === 0 ? ["--no-sandbox"] : [];
  return chromium.launch({ executablePath: CHROMIUM, args, headless: true });
}

export async function startServer() {
  if (!existsSync(`${PAGE_DIR}/index.html`))
    throw new Error(`${PAGE_DIR}: no page; run make web first`);
  return serveFolder(PAGE_DIR);
}

// The native program: musl's where it is built, else glibc's.
export function nativeProgram() {
  const chosen = process.env.SEGMENTS_NATIVE_PROGRAM;
  if (chosen) return chosen;
  return ["build/native/segments", "build/native-glibc/segments"].find(existsSync);
}

export function runNative(input) {
  const program = nativeProgram();
  if (!program) throw new Error("no native program; build the native or native-glibc preset");
  const run = spawnSync(program, { input: Buffer.from(input) });
  return { stdout: new Uint8Array(run.stdout), exitCode: run.status };
}
