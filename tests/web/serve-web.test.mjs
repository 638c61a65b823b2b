// The page's server, run as `make serve` runs it: a request whose path is no
// well-formed percent-encoding gets 400 and the server goes on serving;
// every answer carries the page's policy, nosniff and a framing rule.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { once } from "node:events";
import { after, before, describe, test } from "node:test";

import { policyOf } from "../../tools/serve-web.mjs";

const POLICY = "default-src 'none'; script-src 'self'";
const PAGE = `<!doctype html><meta http-equiv="Content-Security-Policy" content="${POLICY}" /><p>page</p>`;

let folder;
let server;
let base;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), "serve-web-"));
  writeFileSync(join(folder, "index.html"), PAGE);
  server = spawn(process.execPath, ["tools/serve-web.mjs", folder, "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const [line] = await once(server.stdout, "data");
  base = /http:\/\/\S+\//.exec(String(line))[0];
});

after(() => {
  server?.kill();
  rmSync(folder, { recursive: true, force: true });
});

// The path goes out as written, not re-encoded.
function get(path) {
  return new Promise((done, fail) => {
    const url = new URL(base);
    request({ host: url.hostname, port: url.port, path }, (response) => {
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
});
