// The web engine's one script in Debian's chromium, in a page and in a Web Worker: it loads with
// no request, plays the native program's match (the same replay bytes) and batch, and tells a
// worker's page its progress.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { open_browser, scratch_dir } from "./browser.mjs";
import { engine_script, files_of, run_native } from "./engine.mjs";

const examples = process.env.VARKONIX_EXAMPLES;
const play = ["--seed", "5", "--full-speed", "--replay", "m.vxr", "melee.cfg"];
const batch = ["--seed", "5", "--batch", "--matches", "100", "melee.cfg"];

// In the browser: the engine made from its script's text, in the page itself or in a worker
// started from a blob of that text; each command's status, output and files as arrays of bytes.
async function run_in_browser(page, in_worker, script, files, commands) {
  const runs = (create, files, commands, report) =>
    create().then((engine) => {
      engine.on_progress = (done, total) => report(done, total);
      return commands.map((args) => {
        const given = Object.fromEntries(
          Object.entries(files).map(([name, bytes]) => [name, new Uint8Array(bytes)]),
        );
        const r = engine.run(args, given);
        const out = Object.fromEntries(
          Object.entries(r.files).map(([name, bytes]) => [name, Array.from(bytes)]),
        );
        return { status: r.status, stdout: r.stdout, stderr: r.stderr, files: out };
      });
    });
  return page.evaluate(
    async ({ script, files, commands, runs, in_worker }) => {
      const progress = [];
      if (!in_worker) {
        (0, eval)(script);
        const results = await eval(`(${runs})`)(createVarkonixEngine, files, commands, (d, t) =>
          progress.push([d, t]),
        );
        return { results, progress };
      }
      const body = `${script}
        self.onmessage = (event) => {
          (${runs})(createVarkonixEngine, event.data.files, event.data.commands,
                    (d, t) => postMessage({ progress: [d, t] }))
            .then((results) => postMessage({ results }));
        };`;
      const worker = new Worker(URL.createObjectURL(new Blob([body])));
      return await new Promise((resolve, reject) => {
        worker.onerror = (e) => reject(new Error(e.message));
        worker.onmessage = (event) => {
          if (event.data.progress) progress.push(event.data.progress);
          else resolve({ results: event.data.results, progress });
        };
        worker.postMessage({ files, commands });
      });
    },
    { script, files, commands, runs: runs.toString(), in_worker },
  );
}

test("the engine's script plays the native program's match and batch in a page and a worker", async () => {
  const dir = scratch_dir();
  const sample = files_of(examples);
  for (const [name, bytes] of Object.entries(sample)) fs.writeFileSync(path.join(dir, name), bytes);
  const native_play = await run_native(play, dir);
  const native_replay = fs.readFileSync(path.join(dir, "m.vxr"));
  const native_batch = await run_native(batch, dir);
  const script = fs.readFileSync(engine_script, "utf8");
  const files = Object.fromEntries(Object.entries(sample).map(([n, b]) => [n, Array.from(b)]));

  const browser = await open_browser(dir);
  try {
    const page = await browser.context.newPage();
    const requests = [];
    browser.context.on("request", (request) => requests.push(request.url()));
    await page.setContent("<!doctype html><title>engine</title>");
    const in_page = await run_in_browser(page, false, script, files, [play, batch]);
    const in_worker = await run_in_browser(page, true, script, files, [play, batch]);
    for (const [where, { results, progress }] of [
      ["page", in_page],
      ["worker", in_worker],
    ]) {
      const [web_play, web_batch] = results;
      assert.equal(web_play.status, native_play.status, where);
      assert.equal(web_play.stdout, native_play.stdout.toString("utf8"), where);
      assert.equal(web_play.stderr, native_play.stderr.toString("utf8"), where);
      assert.deepEqual(Buffer.from(web_play.files["m.vxr"]), native_replay, where);
      assert.equal(web_batch.stdout, native_batch.stdout.toString("utf8"), where);
      assert.deepEqual(progress.at(-1), [100, 100], where);
    }
    const reaching_out = requests.filter((url) => !/^(blob|data|about):/.test(url));
    assert.deepEqual(reaching_out, []);
  } finally {
    await browser.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
