// A static server for the built page, on 127.0.0.1 only: `make serve`, the
// browser test and the benchmark start it. Serves the folder's files with
// the types a browser needs (application/wasm for streaming compilation),
// and with the page's own Content-Security-Policy, taken from the <meta> of
// its index.html, so that the header and the page never disagree.
//   node tools/serve-web.mjs [FOLDER] [PORT]      (port 0: any free port)
import { readFileSync } from "node:fs";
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

// Where the page declares no policy, nothing may load at all.
const NO_POLICY = "default-src 'none'";
const POLICY_META = /<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)"/i;

// The policy of the page's <meta>, with the framing rule that a <meta> can't
// carry: no other origin may show the page in a frame.
export function policyOf(html) {
  const declared = POLICY_META.exec(html)?.[1] ?? NO_POLICY;
  return `${declared}; frame-ancestors 'none'`;
}

function securityHeaders(root) {
  let html = "";
  try {
    html = readFileSync(join(root, "index.html"), "utf8");
  } catch {
    // No page: the strictest policy.
  }
  return {
    "content-security-policy": policyOf(html),
    "x-content-type-options": "nosniff",
    "x-frame-options": "DENY",
  };
}

// The file a request names, or null where its path is no well-formed
// percent-encoding (a request can't stop the server).
function requestedPath(url) {
  try {
    return decodeURIComponent(new URL(url, "http://127.0.0.1").pathname);
  } catch {
    return null;
  }
}

async function respond(root, request, response) {
  const headers = securityHeaders(root);
  const path = requestedPath(request.url);
  if (path === null) return response.writeHead(400, headers).end("malformed request path\n");
  const file = normalize(join(root, path.endsWith("/") ? `${path}index.html` : path));
  // Nothing outside the folder, whatever the path says.
  if (!file.startsWith(root + sep)) return response.writeHead(403, headers).end();
  try {
    const body = await readFile(file);
    response.writeHead(200, {
      ...headers,
      "content-type": TYPES[extname(file)] ?? "application/octet-stream",
    });
    response.end(body);
  } catch {
    response.writeHead(404, headers).end();
  }
}

// Resolves to { server, url } once the server listens.
export function serveFolder(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    respond(root, request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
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
