// Replay sizes and the replay page's seek time, for the README's figures:
//   node bench/replay_bench.mjs [build/varkonix]
// Sizes: whole matches of six robots, at most 3,000 ticks each, ten seeds, for the sample robots
// and for the busy robots of bench/robots that fire at every chance. Seek time: a 10,000-tick
// match of six robots in Debian's chromium, 300 seeks to ticks drawn at random, each measured
// in the page from the call to the drawn picture and panels.
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { gunzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";
import { open_browser, scratch_dir } from "../tests/web/browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const binary = path.resolve(process.argv[2] || path.join(root, "build/varkonix"));
const dir = scratch_dir();

function battle(name, robots) {
  const config = path.join(dir, name + ".cfg");
  fs.writeFileSync(config, "-GN\n-TN\n-Q\n" + robots.join("\n") + "\n");
  return config;
}

function record(robots_dir, config, seed, max_ticks, outputs) {
  const args = ["--seed", String(seed), "--max-ticks", String(max_ticks)];
  for (const [option, file] of Object.entries(outputs)) args.push(option, file);
  execFileSync(binary, [...args, config], { cwd: robots_dir, stdio: "ignore" });
}

function ticks_of(replay) {
  const text = gunzipSync(fs.readFileSync(replay)).toString().trim().split("\n");
  return JSON.parse(text[text.length - 1]).ticks;
}

const kb = (n) => (n / 1024).toFixed(1) + " KB";
const rosters = [
  ["sample robots", path.join(root, "examples"), ["Sniper", "Rammer", "Duellist", "Crawler", "Dodger", "Hunter"]],
  ["busy robots", path.join(root, "bench/robots"), ["Gunner", "Lancer", "Gunner", "Lancer", "Gunner", "Lancer"]],
];
for (const [what, robots_dir, robots] of rosters) {
  const config = battle(what.replace(" ", "-"), robots);
  const rows = [];
  for (let seed = 1; seed <= 10; ++seed) {
    const replay = path.join(dir, `r${seed}.vxr`);
    record(robots_dir, config, seed, 3000, { "--replay": replay });
    rows.push({ seed, ticks: ticks_of(replay), size: fs.statSync(replay).size });
  }
  rows.sort((a, b) => a.size - b.size);
  const largest = rows[rows.length - 1];
  console.log(`${what}: replay of a whole match ${kb(rows[0].size)} to ${kb(largest.size)} ` +
    `(largest: seed ${largest.seed}, ${largest.ticks} ticks); ` +
    rows.map((r) => `${r.ticks} ticks ${kb(r.size)}`).join(", "));
}

// Six robots that last 10,000 ticks.
const long_config = battle("long", ["Dodger", "Crawler", "Dodger", "Crawler", "Dodger", "Crawler"]);
const page_file = path.join(dir, "long.html");
const replay_file = path.join(dir, "long.vxr");
record(path.join(root, "examples"), long_config, 1, 10000, { "--html": page_file, "--replay": replay_file });
const browser = await open_browser(dir);
try {
  const page = await browser.context.newPage();
  const opened = Date.now();
  await page.goto("file://" + page_file);
  await page.evaluate(() => window.varkonix.ready.then(() => true));
  const load = Date.now() - opened;
  const times = await page.evaluate(() => {
    let state = 12345;
    const next = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
    const out = [];
    for (let i = 0; i < 300; ++i) {
      const t = Math.floor(next() * (window.varkonix.ticks + 1));
      const start = performance.now();
      window.varkonix.seek(t);
      out.push(performance.now() - start);
    }
    return out.sort((a, b) => a - b);
  });
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(2);
  console.log(`page of a ${ticks_of(replay_file)}-tick match: ${kb(fs.statSync(page_file).size)} ` +
    `(replay ${kb(fs.statSync(replay_file).size)}), opened and ready in ${load} ms; ` +
    `seek to a random tick: median ${at(0.5)} ms, 95th percentile ${at(0.95)} ms, slowest ${at(1)} ms`);
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
