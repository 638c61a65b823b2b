// The page's server, run as `make serve` runs it: a request whose path is no
// well-formed percent-encoding gets 400 and the server goes on serving;
// every answer carries the page's policy, nosniff and a framing rule;
// nothing outside its folder is served, through a link or a sibling's
// name; only its own address and GET and HEAD are answered; a port it
// can't take is said in one line.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { once } from "node:events";
import { after, before, describe, test } from "node:test";

import { policyOf } from "../../tools/serve-web.mjs";

const POLICY = "default-src 'none'; script-src 'self'";
const PAGE = `<!doctype html><meta http-equiv="Content-Security-Policy" content="${POLICY}" /><p>page</p>`;

let parent;
let folder;
let server;
let base;

// The served folder "web" beside a folder "web-secret", whose name begins
// as the served one's does; in "web", links out of it and one inside it.
before(async () => {
  parent = mkdtempSync(join(tmpdir(), "serve-web-"));
  folder = join(parent, "web");
  mkdirSync(folder);
  mkdirSync(join(parent, "web-secret"));
  writeFileSync(join(parent, "web-secret", "key.txt"), "secret");
  writeFileSync(join(folder, "index.html"), PAGE);
  symlinkSync("/", join(folder, "root"));
  symlinkSync(join(parent, "web-secret", "key.txt"), join(folder, "key.txt"));
  symlinkSync("index.html", join(folder, "page.html"));
  server = spawn(process.execPath, ["tools/serve-web.mjs", folder, "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const [line] = await once(server.stdout, "data");
  base = /http:\/\/\S+\//.exec(String(line))[0];
});

after(() => {
  server?.kill();
  rmSync(parent, { recursive: true, force: true });
});

// The path goes out as written, not re-encoded.
function get(path, { method = "GET", host } = {}) {
  return new Promise((done, fail) => {
    const url = new URL(base);
    const headers = host ? { host } : {};
    request({ host: url.hostname, port: url.port, path, method, headers }, (response) => {
      response.resume();
      response.on("end", () => done(response));
    })
      .on("error", fail)
      .end();
  });
}

describe("the page's server", () => {
  test("a malformed path is answered 400 and the server keeps serving", async () => {
    for (const path of ["/%E0%A4%A", "/%", "/%ZZ", "/a%E0%A4"]) {
      assert.equal((await get(path)).statusCode, 400, path);
      assert.equal(server.exitCode, null, `the server ended after ${path}`);
    }
    assert.equal((await get("/")).statusCode, 200);
  });

  test("every answer carries the policy, nosniff and a framing rule", async () => {
    for (const [path, status] of [
      ["/", 200],
      ["/missing.js", 404],
      ["/%E0%A4%A", 400],
    ]) {
      const response = await get(path);
      assert.equal(response.statusCode, status, path);
      assert.equal(response.headers["content-security-policy"], policyOf(PAGE), path);
      assert.equal(response.headers["x-content-type-options"], "nosniff", path);
      assert.equal(response.headers["x-frame-options"], "DENY", path);
    }
  });

  test("the header holds the page's own policy, and none where there is none", () => {
    assert.equal(policyOf(PAGE), `${POLICY}; frame-ancestors 'none'`);
    assert.equal(policyOf("<p>no policy</p>"), "default-src 'none'; frame-ancestors 'none'");
  });

  test("nothing outside the folder is served, through a link or a sibling's name", async () => {
    const cases = [
      ["/root/etc/hostname", 403],
      ["/key.txt", 403],
      ["/..%2Fweb-secret%2Fkey.txt", 403],
      // A URL's own dot segments end at its root: this names "/web-secret/key.txt".
      ["/../web-secret/key.txt", 404],
      ["/page.html", 200],
    ];
    for (const [path, status] of cases) assert.equal((await get(path)).statusCode, status, path);
  });

  test("only the server's own address is answered", async () => {
    const { port } = new URL(base);
    const cases = [
      [`127.0.0.1:${port}`, 200],
      [`localhost:${port}`, 200],
      [`rebound.example:${port}`, 421],
      ["127.0.0.1", 421],
      [`127.0.0.1:${Number(port) + 1}`, 421],
    ];
    for (const [host, status] of cases)
      assert.equal((await get("/", { host })).statusCode, status, host);
  });

  test("GET and HEAD are answered, every other method 405", async () => {
    assert.equal((await get("/", { method: "HEAD" })).statusCode, 200);
    for (const method of ["POST", "PUT", "DELETE", "OPTIONS", "TRACE", "PATCH"]) {
      const response = await get("/", { method });
      assert.equal(response.statusCode, 405, method);
      assert.equal(response.headers.allow, "GET, HEAD", method);
    }
  });

  test("a port it can't take, or no port, is said in one line and a failing exit", () => {
    const { port } = new URL(base);
    for (const given of [port, "abc", "70000", "-1"]) {
      const run = spawnSync(process.execPath, ["tools/serve-web.mjs", folder, given], {
        encoding: "utf8",
        timeout: 10000,
      });
      assert.notEqual(run.status, 0, given);
      assert.match(run.stderr, /^serve-web: [^\n]+\n$/, given);
    }
  });
});
