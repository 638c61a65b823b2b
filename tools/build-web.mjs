// Builds the page into one folder that a plain static server can serve:
// the bundled module and its worker (esbuild), the HTML, the CSS and the
// program module. The page's script carries the program module inside it
// (the import "segments-module", its bytes in base64), so that the page
// fetches nothing more before its first answer; the module's file is there
// too, for whatever runs it outside the page.
//   node tools/build-web.mjs PROGRAM.wasm OUT-DIR
import { copyFileSync, existsSync, mkdirSync, readFileSync } from "node:fs";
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
const programModule = {
  name: "segments-module",
  setup(build) {
    build.onResolve({ filter: /^segments-module$/ }, () => ({
      path: programPath,
      namespace: "segments-module",
    }));
    build.onLoad({ filter: /.*/, namespace: "segments-module" }, () => ({
      contents: `export default ${JSON.stringify(readFileSync(programPath).toString("base64"))};`,
      loader: "js",
    }));
  },
};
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
  plugins: [programModule],
});
copyFileSync("web/index.html", join(outDir, "index.html"));
copyFileSync("web/style.css", join(outDir, "style.css"));
copyFileSync(programPath, join(outDir, "segments.wasm"));
process.stdout.write(`page built in ${outDir}\n`);
