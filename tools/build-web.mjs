// Builds the page into one folder that a plain static server can serve:
// the bundled module and its worker (esbuild), the HTML, the CSS and the program module.
//   node tools/build-web.mjs PROGRAM.wasm OUT-DIR
import { copyFileSync, existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import process from "node:process";

import { build } from "esbuild";

const [programPath, outDir] = process.argv.slice(2);
if (!programPath || !outDir) {
  process.stderr.write("usage: node tools/build-web.mjs PROGRAM.wasm OUT-DIR\n");
  process.exit(2);
}
if (!existsSync(programPath)) {
  process.stderr.write(`${programPath}: no program module; build the wasm preset first\n`);
  process.exit(1);
}

mkdirSync(outDir, { recursive: true });
// The page's module, and the worker that runs the program on long input.
await build({
  entryPoints: [
    { in: "web/src/main.js", out: "app" },
    { in: "web/src/run-worker.js", out: "run-worker" },
  ],
  bundle: true,
  format: "esm",
  target: "es2022",
  minify: true,
  sourcemap: true,
  outdir: outDir,
  logLevel: "warning",
});
copyFileSync("web/index.html", join(outDir, "index.html"));
copyFileSync("web/style.css", join(outDir, "style.css"));
copyFileSync(programPath, join(outDir, "segments.wasm"));
process.stdout.write(`page built in ${outDir}\n`);
