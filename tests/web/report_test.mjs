// The report pages of a batch and a league in Debian's chromium: each plot is there with the
// figures of the printed report, its marks where those figures put them, the lengths histogram
// counts the matches of the results file, and the page asks nothing of the network.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { open_browser, scratch_dir } from "./browser.mjs";

const binary = process.env.VARKONIX_BINARY;
const examples = process.env.VARKONIX_EXAMPLES;

// The rows of the printed table whose heading starts with `heading`, split into cells.
function table(report, heading) {
  const lines = report.split("\n");
  const start = lines.findIndex((l) => l.startsWith(heading));
  assert.ok(start >= 0, `the report has a table "${heading}"`);
  const rows = [];
  for (let i = start + 1; i < lines.length && lines[i].trim() !== ""; ++i) rows.push(lines[i].trim().split(/\s+/));
  return rows;
}

let dir, browser, batch, league;

function play_batch(name, args) {
  const page = path.join(dir, name + ".html");
  const results = path.join(dir, name + ".jsonl");
  // Options before the configuration's name, which comes last.
  const options = [...args.slice(0, -1), "--results", results, "--report-html", page, args.at(-1)];
  const report = execFileSync(binary, options, {
    cwd: examples,
    encoding: "utf8",
  });
  const lengths = fs
    .readFileSync(results, "utf8")
    .split("\n")
    .filter((l) => l.includes('"type":"match"'))
    .map((l) => JSON.parse(l).ticks);
  return { page, report, lengths };
}

async function open_page(file) {
  const page = await browser.context.newPage();
  await page.goto("file://" + file);
  return page;
}

before(async () => {
  dir = scratch_dir();
  batch = play_batch("batch", ["--batch", "--seed", "11", "--matches", "80", "--max-ticks", "4000", "tournament.cfg"]);
  league = play_batch("league", ["--league", "--seed", "5", "--rounds", "6", "--max-ticks", "4000", "tournament.cfg"]);
  browser = await open_browser(dir);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// What a plot of shares shows: each bar's figures, and where its bar and interval end as
// fractions of the axis.
function read_shares(page, id) {
  return page.evaluate((id) => {
    const svg = document.getElementById(id);
    const grid = [...svg.querySelectorAll("line.grid")].map((l) => l.x1.baseVal.value);
    const zero = Math.min(...grid);
    const whole = Math.max(...grid) - zero;
    return [...svg.querySelectorAll("g.bar")].map((g) => {
      const bar = g.querySelector("rect.value");
      const whisker = g.querySelector("line.interval");
      return {
        label: g.dataset.label,
        value: g.dataset.value,
        interval: g.dataset.interval,
        shown: bar.width.baseVal.value / whole,
        low: (whisker.x1.baseVal.value - zero) / whole,
        high: (whisker.x2.baseVal.value - zero) / whole,
      };
    });
  }, id);
}

function read_stacks(page, id) {
  return page.evaluate((id) =>
    [...document.getElementById(id).querySelectorAll("g.row")].map((g) => ({
      label: g.dataset.label,
      total: g.dataset.total,
      parts: [...g.querySelectorAll("rect.part")].map((r) => ({
        value: r.dataset.value,
        width: r.width.baseVal.value,
      })),
    })),
  id);
}

// Within half a unit of the last digit the report prints, and a pixel's rounding.
function near(shown, printed, digits, where) {
  const slack = 0.5 * 10 ** -digits + 0.0002;
  assert.ok(Math.abs(shown - printed) <= slack, `${where}: shown ${shown}, printed ${printed}`);
}

test("the win rates and their intervals are the report's", async () => {
  const page = await open_page(batch.page);
  const bars = await read_shares(page, "wins");
  const rows = table(batch.report, "robot ");
  assert.equal(bars.length, rows.length);
  for (const [i, [label, , rate, interval]] of rows.entries()) {
    const bar = bars[i];
    assert.deepEqual([bar.label, bar.value, bar.interval], [label, rate, interval]);
    const [low, high] = interval.replace("%", "").split("-").map((x) => Number(x) / 100);
    near(bar.shown, parseFloat(rate) / 100, 3, `${label} rate`);
    near(bar.low, low, 3, `${label} interval from`);
    near(bar.high, high, 3, `${label} interval to`);
  }
  assert.ok(rows.some(([, wins]) => Number(wins) > 0), "a run with winners");
  await page.close();
});

test("damage dealt and taken by cause are the report's, drawn to one scale", async () => {
  const page = await open_page(batch.page);
  for (const [id, heading] of [["dealt", "damage dealt per match"], ["taken", "damage taken per match"]]) {
    const rows = table(batch.report, heading);
    const stacks = await read_stacks(page, id);
    assert.equal(stacks.length, rows.length, id);
    let scale = null;
    for (const [i, row] of rows.entries()) {
      const label = row[0];
      const total = row[row.length - 1];
      const causes = row.slice(1, -1);
      const stack = stacks[i];
      assert.deepEqual([stack.label, stack.total], [label, total], id);
      assert.deepEqual(stack.parts.map((p) => p.value), causes, `${id} ${label}`);
      for (const [c, part] of stack.parts.entries()) {
        const amount = Number(causes[c]);
        if (amount < 1) continue;
        scale ??= part.width / amount;
        near(part.width / scale, amount, 0, `${id} ${label} cause ${c}`);
      }
    }
    assert.ok(scale !== null, `${id}: some damage`);
  }
  await page.close();
});

test("the histogram counts every match of the results by its length", async () => {
  for (const run of [batch, league]) await check_lengths(run);
  const page = await open_page(batch.page);
  const mean = /Mean match length: ([\d.]+) ticks\./.exec(batch.report)[1];
  const title = await page.locator("#lengths").evaluate((svg) => svg.closest("section").querySelector("h2").textContent);
  assert.ok(title.includes(`mean ${mean} ticks`), title);
  await page.close();
});

async function check_lengths(run) {
  const page = await open_page(run.page);
  const bins = await page.evaluate(() =>
    [...document.querySelectorAll("#lengths rect.bin")].map((r) => ({
      from: Number(r.dataset.from),
      to: Number(r.dataset.to),
      matches: Number(r.dataset.matches),
      height: r.height.baseVal.value,
    })),
  );
  assert.ok(bins.length > 3, "matches of many lengths");
  assert.ok(bins[0].from <= Math.min(...run.lengths) && bins.at(-1).to >= Math.max(...run.lengths));
  const most = Math.max(...bins.map((b) => b.matches));
  const tallest = Math.max(...bins.map((b) => b.height));
  for (const [i, bin] of bins.entries()) {
    if (i > 0) assert.equal(bin.from, bins[i - 1].to + 1, "bins follow each other");
    const counted = run.lengths.filter((t) => t >= bin.from && t <= bin.to).length;
    assert.equal(bin.matches, counted, `${bin.from}-${bin.to}`);
    near(bin.height / tallest, bin.matches / most, 2, `height of ${bin.from}-${bin.to}`);
  }
  assert.equal(bins.reduce((n, b) => n + b.matches, 0), run.lengths.length);
  await page.close();
}

test("a league's scores, duels and damage are its report's", async () => {
  const page = await open_page(league.page);
  // rank, name, melee share and interval, duel score and interval, place, kills, dealt, taken
  const board = table(league.report, "robot       melee win share");
  for (const [id, column] of [["melee", 2], ["duel", 4]]) {
    const bars = await read_shares(page, id);
    assert.deepEqual(
      bars.map((b) => [b.label, b.value, b.interval]),
      board.map((row) => [`${row[0]} ${row[1]}`, row[column], row[column + 1]]),
      id,
    );
    for (const bar of bars) near(bar.shown, parseFloat(bar.value) / 100, 3, `${id} ${bar.label}`);
  }
  for (const [id, column] of [["dealt", 8], ["taken", 9]]) {
    const stacks = await read_stacks(page, id);
    for (const [i, stack] of stacks.entries()) {
      assert.equal(stack.total, board[i][column], `${id} ${stack.label}`);
      const sum = stack.parts.reduce((n, p) => n + Number(p.value), 0);
      // Each figure is rounded to tenths on its own.
      const slack = 0.05 * (stack.parts.length + 1) + 1e-9;
      assert.ok(Math.abs(sum - Number(stack.total)) <= slack, `${id} ${stack.label}: the causes add up`);
    }
  }
  // The duel table's rows: "2 Crawler  0 (0-16)  -  100 (84-100) ..."
  const lines = league.report.split("\n");
  const start = lines.findIndex((l) => l.startsWith("Duels: "));
  const duels = lines.slice(start + 2, start + 2 + board.length).map((l) => l.match(/ -(?= |$)|\d+ \(\d+-\d+\)/g).map((c) => c.trim()));
  const cells = await page.evaluate(() =>
    [...document.querySelectorAll("#duels g.cell")].map((g) => ({
      row: Number(g.dataset.row),
      column: Number(g.dataset.column),
      text: g.dataset.value === "-" ? "-" : `${g.dataset.value} (${g.dataset.interval})`,
      fill: g.querySelector("rect").getAttribute("fill"),
    })),
  );
  assert.equal(cells.length, board.length * board.length);
  for (const cell of cells) assert.equal(cell.text, duels[cell.row - 1][cell.column - 1], `duel ${cell.row} against ${cell.column}`);
  // Green for a row that wins, red for one that loses.
  const green = (fill) => parseInt(fill.slice(3, 5), 16) - parseInt(fill.slice(1, 3), 16);
  for (const cell of cells.filter((c) => c.text !== "-")) {
    const rate = parseInt(cell.text);
    if (rate > 55) assert.ok(green(cell.fill) > 0, `${cell.text} ${cell.fill}`);
    if (rate < 45) assert.ok(green(cell.fill) < 0, `${cell.text} ${cell.fill}`);
  }
  await page.close();
});

test("the page holds the printed report and needs nothing but itself", async () => {
  const page = await browser.context.newPage();
  const asked = [];
  page.on("request", (request) => asked.push(request.url()));
  await page.goto("file://" + batch.page);
  assert.deepEqual(asked, ["file://" + batch.page]);
  const shown = await page.locator("#report").textContent();
  const statistics = batch.report.slice(batch.report.indexOf("Statistics of"), batch.report.indexOf("Mean match length"));
  assert.ok(shown.includes(statistics), "the tables as printed");
  await page.close();
});

// On a phone the charts keep their size and scroll sideways: their text stays readable.
test("on a phone the charts' text keeps its size", async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 375, height: 667 });
  await page.goto("file://" + batch.page);
  const sizes = await page.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    smallest: Math.min(...[...document.querySelectorAll(".plot text")].map((t) => t.getBoundingClientRect().height)),
  }));
  assert.ok(sizes.page <= 375, JSON.stringify(sizes));
  assert.ok(sizes.smallest >= 10, JSON.stringify(sizes));
  await page.close();
});
