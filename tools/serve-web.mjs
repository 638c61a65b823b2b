// A static server for the built page, on 127.0.0.1 only: `make serve`, the
// browser test and the benchmark start it. Serves the folder's files with
// the types a browser needs (application/wasm for streaming compilation).
//   node tools/serve-web.mjs [FOLDER] [PORT]      (port 0: any free port)
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import process from "node:process";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".map": "application/json",
  ".png": "image/png",
};

async function respond(root, request, response) {
  const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
  const file = normalize(join(root, path.endsWith("/") ? `${path}index.html` : path));
  // Nothing outside the folder, whatever the path says.
  if (!file.startsWith(root + sep)) return response.writeHead(403).end();
  try {
    const body = await readFile(file);
    response.writeHead(200, {
      "content-type": TYPES[extname(file)] ?? "application/octet-stream",
    });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
}

// Resolves to { server, url } once the server listens.
export function serveFolder(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer((request, response) => respond(root, request, response));
  return new Promise((done) => {
    server.listen(port, "127.0.0.1", () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}/` }),
    );
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder = "build/web", port = "8000"] = process.argv.slice(2);
  const { url } = await serveFolder(folder, Number(port));
  process.stdout.write(`serving ${folder} at ${url} (Ctrl-C stops)\n`);
}
