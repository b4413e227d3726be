// The web engine's speed against the native program's, for docs/speed.md:
//   node bench/engine_bench.mjs [build/varkonix] [build-wasm/varkonix-engine.js]
// Matches per second of one batch of the six sample robots (tournament.cfg) and one of duels
// (duel.cfg), on one thread: the native program, the engine under Node, and the engine in a Web
// Worker of Debian's chromium; three rounds, the three taken in turn in each round so that a
// change in the machine's load falls on all alike; the median of each. Then the script's size and
// the time to the first match: from loading the script to the end of a first duel, in Node and
// in a chromium page.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { open_browser, scratch_dir } from "../tests/web/browser.mjs";
import { files_of, load_engine } from "../tests/web/engine.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const binary = path.resolve(process.argv[2] || path.join(root, "build/varkonix"));
const script_path = path.resolve(process.argv[3] || path.join(root, "build-wasm/varkonix-engine.js"));
const examples = path.join(root, "examples");
const rounds = 3;
const batches = [
  ["tournament.cfg", 1000],
  ["duel.cfg", 5000],
];
const batch_args = (config, matches) => [
  "--seed", "7", "--batch", "--jobs", "1", "--matches", String(matches), config,
];
const first_match = ["--seed", "1", "--full-speed", "--match", "1", "duel.cfg"];

const files = files_of(examples);
const script = fs.readFileSync(script_path, "utf8");
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

// Node: the script loaded afresh, its first duel played.
const node_start = process.hrtime.bigint();
const engine = await load_engine(script_path);
engine.run(first_match, files);
const node_first = seconds(node_start);

const dir = scratch_dir();
const browser = await open_browser(dir);
const page = await browser.context.newPage();
await page.setContent("<!doctype html><title>bench</title>");
const browser_files = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Array.from(b)]));

// The page: the script evaluated and its first duel played, timed inside the page.
const page_first = await page.evaluate(
  async ({ script, files, args }) => {
    const start = performance.now();
    (0, eval)(script);
    const engine = await createVarkonixEngine();
    const given = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, new Uint8Array(b)]));
    engine.run(args, given);
    return (performance.now() - start) / 1000;
  },
  { script, files: browser_files, args: first_match },
);

// A worker holding the engine, which times each batch it is sent.
await page.evaluate(
  ({ script, files }) => {
    const body = `${script}
      const ready = createVarkonixEngine();
      const files = ${JSON.stringify(files)};
      self.onmessage = async (event) => {
        const engine = await ready;
        const given = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, new Uint8Array(b)]));
        const start = performance.now();
        const r = engine.run(event.data, given);
        postMessage({ seconds: (performance.now() - start) / 1000, status: r.status });
      };`;
    window.bench_worker = new Worker(URL.createObjectURL(new Blob([body])));
  },
  { script, files: browser_files },
);
const in_worker = (args) =>
  page.evaluate(
    (args) =>
      new Promise((resolve) => {
        window.bench_worker.onmessage = (event) => resolve(event.data);
        window.bench_worker.postMessage(args);
      }),
    args,
  );

const timings = {};
for (let round = 0; round < rounds; round++) {
  for (const [config, matches] of batches) {
    const args = batch_args(config, matches);
    const t = (timings[config] ??= { native: [], node: [], chromium: [] });
    const start = process.hrtime.bigint();
    execFileSync(binary, args, { cwd: examples, stdio: "ignore" });
    t.native.push(matches / seconds(start));
    const node_start = process.hrtime.bigint();
    if (engine.run(args, files).status !== 0) throw new Error("the engine's batch failed");
    t.node.push(matches / seconds(node_start));
    const worker = await in_worker(args);
    if (worker.status !== 0) throw new Error("the worker's batch failed");
    t.chromium.push(matches / worker.seconds);
  }
}
await browser.close();
fs.rmSync(dir, { recursive: true, force: true });

const rate = (n) => Math.round(n).toLocaleString("en");
console.log("| batch, one thread | native | Node | share | chromium worker | share |");
console.log("|---|---|---|---|---|---|");
for (const [config, matches] of batches) {
  const t = timings[config];
  const [native, node, chromium] = [median(t.native), median(t.node), median(t.chromium)];
  console.log(
    `| ${matches} matches of ${config} | ${rate(native)} | ${rate(node)} | ` +
      `${(node / native).toFixed(2)}× | ${rate(chromium)} | ${(chromium / native).toFixed(2)}× |`,
  );
}
const size = fs.statSync(script_path).size;
console.log(`\nvarkonix-engine.js: ${(size / 1024 / 1024).toFixed(2)} MB (${size.toLocaleString("en")} bytes)`);
console.log(`time to the first match: Node ${node_first.toFixed(2)} s, chromium page ${page_first.toFixed(2)} s`);
