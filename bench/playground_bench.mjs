// The playground's size and its time to the first match, for the README's figures:
//   node bench/playground_bench.mjs [build-playground/playground.html]
// Size: the page's bytes, and what each part of it takes. Time to first match: the page opened
// in Debian's chromium with a new profile, Run pressed as soon as the engine is ready, and the
// time from the start of the page's loading to the match shown in the player (a duel of the
// sample robots, seed 7), over ten loads; the machine may be shared, so the median is the figure.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { open_browser, scratch_dir } from "../tests/web/browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const page_file = path.resolve(process.argv[2] || path.join(root, "build-playground/playground.html"));
const html = fs.readFileSync(page_file, "utf8");

const mb = (n) => (n / 1e6).toFixed(2) + " MB";
const element = (id) => {
  const at = html.indexOf('id="' + id + '"');
  return at < 0 ? 0 : html.indexOf("</script>", at) - html.indexOf(">", at) - 1;
};
const total = Buffer.byteLength(html);
const engine = element("engine-source");
console.log("page: " + mb(total) + " (" + total + " bytes)");
console.log("  the engine's script: " + mb(engine));
console.log("  the editor, player, samples and style: " + mb(total - engine));

const loads = 10;
const times = [];
const ready = [];
const loaded = [];
for (let i = 0; i < loads; ++i) {
  const dir = scratch_dir();
  const browser = await open_browser(dir);
  const page = await browser.context.newPage();
  await page.goto("file://" + page_file);
  const t = await page.evaluate(async () => {
    await window.playground.ready;
    const engine_ready = performance.now();
    document.getElementById("seed").value = "7";
    const run = document.getElementById("run");
    run.click();
    await new Promise((done) => {
      const look = () => (/^Seed 7: /.test(document.getElementById("battle-status").textContent) ? done() : setTimeout(look, 1));
      look();
    });
    const loaded = performance.getEntriesByType("navigation")[0].domContentLoadedEventEnd;
    return { loaded, engine_ready, shown: performance.now() };
  });
  times.push(t.shown);
  loaded.push(t.loaded);
  ready.push(t.engine_ready);
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log("page read and its scripts run: median " + median(loaded).toFixed(0) + " ms");
console.log("engine ready after loading starts: median " + median(ready).toFixed(0) + " ms");
console.log("first match shown after loading starts: median " + median(times).toFixed(0) + " ms, " +
  Math.min(...times).toFixed(0) + " to " + Math.max(...times).toFixed(0) + " ms over " + loads + " loads");
