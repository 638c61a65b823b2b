// A static server for the built page, on 127.0.0.1 only: `make serve`, the
// browser test and the benchmark start it. Serves the folder's files with
// the types a browser needs (application/wasm for streaming compilation),
// and with the page's own Content-Security-Policy, taken from the <meta> of
// its index.html, so that the header and the page never disagree. It answers
// GET and HEAD only, for its own address only (a name that another site's
// DNS points at 127.0.0.1 gets nothing), and serves nothing that lies
// outside the folder, through a symbolic link or otherwise.
//   node tools/serve-web.mjs [FOLDER] [PORT]      (port 0: any free port)
import { readFileSync, realpathSync } from "node:fs";
import { readFile, realpath } from "node:fs/promises";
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

const METHODS = new Set(["GET", "HEAD"]);

// `file` where it lies inside the folder `root` (both real paths, every
// link followed), else null.
function inside(root, file) {
  return file.startsWith(root + sep) ? file : null;
}

// The real path of the file a request names, or null where it, or the file
// a link of it leads to, lies outside the folder.
async function servedFile(root, path) {
  const named = inside(
    root,
    normalize(join(root, path.endsWith("/") ? `${path}index.html` : path)),
  );
  if (named === null) return null;
  try {
    return inside(root, await realpath(named));
  } catch {
    // No such file: the read below answers 404.
    return named;
  }
}

// The Host header names this server itself: 127.0.0.1 or localhost, at
// its own port.
function ownHost(host, port) {
  return host === `127.0.0.1:${port}` || host === `localhost:${port}`;
}

async function respond(root, port, request, response) {
  const headers = securityHeaders(root);
  if (!ownHost(request.headers.host, port))
    return response.writeHead(421, headers).end("not this server's address\n");
  if (!METHODS.has(request.method))
    return response.writeHead(405, { ...headers, allow: "GET, HEAD" }).end();
  const path = requestedPath(request.url);
  if (path === null) return response.writeHead(400, headers).end("malformed request path\n");
  // Nothing outside the folder, whatever the path or its links say.
  const file = await servedFile(root, path);
  if (file === null) return response.writeHead(403, headers).end();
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

// Resolves to { server, url } once the server listens; rejects where it
// can't (the port in use, the folder missing).
export function serveFolder(folder, port = 0) {
  const root = realpathSync(resolve(folder));
  const server = createServer((request, response) => {
    respond(root, server.address().port, request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}/` }),
    );
  });
}

// A port as the command line gives it: a whole number from 0 to 65535.
function portOf(text) {
  if (!/^\d+$/.test(text) || Number(text) > 65535)
    throw new Error(`"${text}" is no port: give a number from 0 (any free port) to 65535`);
  return Number(text);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder = "build/web", port = "8000"] = process.argv.slice(2);
  try {
    const { url } = await serveFolder(folder, portOf(port));
    process.stdout.write(`serving ${folder} at ${url} (Ctrl-C stops)\n`);
  } catch (error) {
    process.stderr.write(`serve-web: ${error.message}\n`);
    process.exitCode = 1;
  }
}
