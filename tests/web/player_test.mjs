// The replay page of a fixture match in Debian's chromium: what it shows at several ticks is the
// engine's trace of those ticks, its arena is the program's own picture pixel for pixel, its keys
// work, and it asks nothing of the network.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import zlib from "node:zlib";
import { PNG } from "pngjs";
import { open_browser, scratch_dir } from "./browser.mjs";

const binary = process.env.VARKONIX_BINARY;
const arena_frame = process.env.VARKONIX_ARENA_FRAME;
const robots_dir = path.join(process.env.VARKONIX_FIXTURES, "seeded");
const seed = "3";

// Four robots that shoot missiles and lasers at each other until two or three are wrecks.
const robots = "Gunner\nWanderer\nGunner\nWanderer\n";

function write_battle(dir, name, options) {
  const config = path.join(dir, name + ".cfg");
  fs.writeFileSync(config, options + "-TN\n-Q\n" + robots);
  return config;
}

// "152 #1 Gunner at (500.0, 499.6) heading 0 speed 5 heat -5 armor 100 turret 0 ..." by tick and
// robot.
function read_trace(file) {
  const states = new Map();
  const destroyed = new Map();
  const summary = /^(\d+) #(\d) \S+ at \((-?[\d.]+), (-?[\d.]+)\) heading (-?\d+) speed (-?\d+) heat (-?\d+) armor (-?\d+) turret /;
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    const m = summary.exec(line);
    if (m) {
      const [tick, r, x, y, heading, speed, heat, armor] = m.slice(1).map(Number);
      if (!states.has(tick)) states.set(tick, new Map());
      states.get(tick).set(r, { x, y, heading, speed, heat, armor });
    }
    const d = /^(\d+) #(\d) \S+ destroyed$/.exec(line);
    if (d) destroyed.set(Number(d[2]), Number(d[1]));
  }
  return { states, destroyed };
}

let dir, browser, vga, cga;

function record(name, options, environment = {}) {
  const config = write_battle(dir, name, options);
  const page = path.join(dir, name + ".html");
  const trace = path.join(dir, name + ".trace");
  execFileSync(
    binary,
    ["--seed", seed, "--max-ticks", "2000", "--html", page, "--trace-file", trace,
      ...["1", "2", "3", "4"].flatMap((r) => ["--trace", r]), config],
    { cwd: robots_dir, stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, ...environment } },
  );
  return { config, page, trace: read_trace(trace) };
}

async function open_page(file) {
  const page = await browser.context.newPage();
  await page.goto("file://" + file);
  await page.bringToFront();  // the keys go to the page in front
  await page.evaluate(() => window.varkonix.ready.then(() => true));
  return page;
}

before(async () => {
  dir = scratch_dir();
  vga = record("vga", "-GN\n-A\n");
  cga = record("cga", "-M1\n-A\n", { SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" });
  browser = await open_browser(dir);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test("the page shows at every tick sought what the engine's trace says", async () => {
  const page = await open_page(vga.page);
  const last = await page.evaluate(() => window.varkonix.ticks);
  assert.equal(last, Math.max(...vga.trace.states.keys()));
  const ticks = [1, 2, 31, 32, 33, 100, Math.floor(last / 2), last - 1, last, 17, 5];
  for (const t of ticks) {
    const shown = await page.evaluate((t) => {
      window.varkonix.seek(t);
      return window.varkonix.shown();
    }, t);
    assert.equal(shown.tick, t);
    const traced = vga.trace.states.get(t);
    for (const robot of shown.robots) {
      const want = traced.get(robot.number);
      if (!want) {
        assert.equal(robot.armor, 0, `tick ${t}: robot ${robot.number} is a wreck`);
        continue;
      }
      const where = `tick ${t} robot ${robot.number}`;
      // The trace rounds to tenths what the replay keeps in thousandths.
      assert.ok(Math.abs(robot.x / 1000 - want.x) <= 0.0501, `${where} x ${robot.x} vs ${want.x}`);
      assert.ok(Math.abs(robot.y / 1000 - want.y) <= 0.0501, `${where} y ${robot.y} vs ${want.y}`);
      for (const key of ["heading", "speed", "heat", "armor"]) assert.equal(robot[key], want[key], `${where} ${key}`);
      // The panel shows the same figures.
      const panel = await page.locator(`.robot[data-robot="${robot.number}"] .figures`).textContent();
      assert.ok(panel.includes(`armor ${want.armor} `) && panel.includes(`heat ${want.heat} `), `${where}: ${panel}`);
    }
  }
  // A marker on the timeline at each destruction, where the trace has it.
  const markers = await page.evaluate(() => window.varkonix.markers());
  assert.ok(vga.trace.destroyed.size >= 2, "a battle with wrecks");
  assert.deepEqual(new Map(markers.map((m) => [m.robot, m.tick])), vga.trace.destroyed);
  await page.close();
});

// The page's arena and the program's framebuffer, pixel for pixel, at ticks with robots, bars
// and missiles; the page is shown at its screen's own size so that a screenshot is its pixels.
test("the arena is the program's own picture of the tick", async () => {
  for (const [battle, width, height, screenshot] of [[vga, 640, 480, true], [cga, 320, 200, false]]) {
    const page = await open_page(battle.page);
    const ticks = await page.evaluate(() => {
      // Moments without an explosion or a beam, which the picture of a moment leaves out.
      const quiet = [];
      for (let t = 20; t <= window.varkonix.ticks && quiet.length < 4; t += 37) {
        window.varkonix.seek(t);
        const s = window.varkonix.shown();
        if (s.missiles.length > 0 && s.events.length === 0) quiet.push(t);
      }
      return quiet;
    });
    assert.ok(ticks.length >= 2, "ticks with missiles in flight");
    execFileSync(arena_frame, [battle.config, seed, "1", dir, ...ticks.map(String)], { cwd: robots_dir });
    await page.evaluate((w) => {
      window.varkonix.set_display_size(w);
      // On whole pixels of the page, so that the screenshot is not resampled.
      Object.assign(document.getElementById("arena").style, { position: "fixed", left: "0", top: "0", zIndex: 10 });
    }, width);
    for (const t of ticks) {
      await page.evaluate((t) => window.varkonix.seek(t), t);
      const bytes = screenshot
        ? await page.locator("#arena").screenshot()
        : Buffer.from((await page.evaluate(() => document.getElementById("arena").toDataURL())).split(",")[1], "base64");
      const shown = PNG.sync.read(bytes);
      const program = PNG.sync.read(fs.readFileSync(path.join(dir, `tick-${t}.png`)));
      assert.equal(shown.width, width);
      assert.equal(shown.height, height);
      assert.equal(program.width, width);
      let differ = 0;
      let lit = 0;
      for (let i = 0; i < width * height; ++i) {
        const same = [0, 1, 2].every((c) => shown.data[4 * i + c] === program.data[4 * i + c]);
        if (!same) ++differ;
        if (program.data[4 * i] + program.data[4 * i + 1] + program.data[4 * i + 2] > 0) ++lit;
      }
      assert.equal(differ, 0, `${width}x${height} tick ${t}: ${differ} pixels differ`);
      assert.ok(lit > 500, "a picture with something in it");
    }
    await page.close();
  }
});

test("the window's keys: Space, '.', ',', '+', '-' and L", async () => {
  const page = await open_page(vga.page);
  const shown = () => page.evaluate(() => window.varkonix.shown());
  await page.evaluate(() => window.varkonix.seek(40));
  await page.keyboard.press(".");
  assert.equal((await shown()).tick, 41);
  await page.keyboard.press(",");
  await page.keyboard.press(",");
  assert.equal((await shown()).tick, 39);
  await page.keyboard.press("+");
  assert.equal((await shown()).speed, 2);
  await page.keyboard.press("-");
  await page.keyboard.press("-");
  assert.equal((await shown()).speed, 0.5);
  await page.keyboard.press(" ");
  assert.equal((await shown()).playing, true);
  await page.waitForFunction(() => window.varkonix.shown().tick > 40);
  await page.keyboard.press(" ");
  const paused = await shown();
  assert.equal(paused.playing, false);
  await page.waitForTimeout(200);
  assert.equal((await shown()).tick, paused.tick, "paused means paused");

  // Labels go over the picture, never into it.
  const arena = () => page.evaluate(() => document.getElementById("arena").toDataURL());
  const overlay_lit = () =>
    page.evaluate(() => {
      const c = document.getElementById("labels");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) ++n;
      return n;
    });
  const before = await arena();
  assert.equal((await shown()).labels, false);
  assert.equal(await overlay_lit(), 0);
  await page.keyboard.press("l");
  assert.equal((await shown()).labels, true);
  assert.ok((await overlay_lit()) > 100);
  assert.equal(await arena(), before);
  await page.keyboard.press("L");
  assert.equal(await overlay_lit(), 0);
  await page.close();
});

test("the page needs nothing but itself", async () => {
  const page = await browser.context.newPage();
  const asked = [];
  page.on("request", (request) => asked.push(request.url()));
  await page.goto("file://" + vga.page);
  await page.evaluate(() => window.varkonix.ready.then(() => true));
  assert.deepEqual(asked, ["file://" + vga.page]);
  await page.close();
});

// --- The page as a debugger -------------------------------------------------------------------

let counter_recorded = null;
function record_counter_once() {
  if (!counter_recorded) counter_recorded = record_counter();
  return counter_recorded;
}

// A robot that counts in A, against one that fires: recorded as a page and a replay file, with
// the counter's trace, which says every value A takes.
function record_counter() {
  const folder = path.join(dir, "counter");
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, "Counter.VX"), ":1\nADD A A 1\nGOTO 1\n");
  fs.copyFileSync(path.join(robots_dir, "Gunner.VX"), path.join(folder, "Gunner.VX"));
  fs.writeFileSync(path.join(folder, "c.cfg"), "-GN\n-TN\n-Q\nCounter\nGunner\n");
  const page = path.join(folder, "c.html");
  const replay = path.join(folder, "c.vxr");
  const trace = path.join(folder, "c.trace");
  execFileSync(binary, ["--seed", seed, "--max-ticks", "300", "--html", page, "--replay", replay,
    "--trace", "1", "--trace-file", trace, "c.cfg"], { cwd: folder, stdio: "ignore" });
  // "12 #1 Counter L2 ADD A A 1 | ADD A A 1: stored | A 11 -> 12": A after tick 12.
  const a_after = new Map();
  for (const line of fs.readFileSync(trace, "utf8").split("\n")) {
    const m = /^(\d+) #1 .* \| A -?\d+ -> (-?\d+)$/.exec(line);
    if (m) a_after.set(Number(m[1]), Number(m[2]));
  }
  const lines = zlib.gunzipSync(fs.readFileSync(replay)).toString("utf8").trim().split("\n").map((l) => JSON.parse(l));
  return { page, replay, a_after, lines };
}

// Drops the bytes of a file named `name` on the page, as a file dragged from the desktop.
async function drop(page, name, bytes) {
  await page.evaluate(
    ([file_name, data]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], file_name));
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    [name, [...bytes]],
  );
}

test("a link to a tick opens the page there, with the tick's events in words and the variables", async () => {
  const counter = record_counter_once();
  const page = await browser.context.newPage();
  await page.goto("file://" + counter.page + "#t=30");
  await page.evaluate(() => window.varkonix.ready.then(() => true));
  const shown = () => page.evaluate(() => window.varkonix.shown());
  let s = await shown();
  assert.equal(s.tick, 30);
  assert.equal(s.robots[0].variables.A, counter.a_after.get(30));
  assert.equal(await page.textContent(".robot[data-robot='1'] .variables"), "A=" + counter.a_after.get(30));

  // The address follows the tick shown, and a new address moves the page.
  await page.evaluate(() => window.varkonix.seek(12));
  assert.equal(await page.evaluate(() => window.location.hash), "#t=12");
  assert.equal((await shown()).robots[0].variables.A, counter.a_after.get(12));
  await page.evaluate(() => { window.location.hash = "#t=40"; });
  await page.waitForFunction(() => window.varkonix.shown().tick === 40);

  // Launches and hits, with attacker, cause and armor, as the replay records them.
  const launch = counter.lines.find((l) => (l.e || []).some((e) => e.k === "launch"));
  await page.evaluate((t) => window.varkonix.seek(t), launch.t);
  s = await shown();
  const e = launch.e.find((x) => x.k === "launch");
  assert.ok(s.feed.includes("#" + e.r + " " + s.robots[e.r - 1].name + " launches missile " + e.slot), s.feed.join("; "));
  const hit_line = counter.lines.find((l) => (l.e || []).some((x) => x.k === "hit" && x.by));
  assert.ok(hit_line, "the gunner hits the counter");
  await page.evaluate((t) => window.varkonix.seek(t), hit_line.t);
  const hit = hit_line.e.find((x) => x.k === "hit" && x.by);
  const name = (r) => "#" + r + " " + s.robots[r - 1].name;
  assert.ok((await shown()).feed.includes(name(hit.r) + " hit by " + name(hit.by) + " (" + hit.cause + "): " +
    hit.lost + " armor lost, " + hit.armor + " left"), (await shown()).feed.join("; "));
  await page.close();
});

test("a replay file dropped on the page is played there, an old one without variables too", async () => {
  const counter = record_counter_once();
  const page = await open_page(vga.page);
  assert.notEqual(await page.evaluate(() => window.varkonix.header.robots[0].name), "Counter");
  await drop(page, "c.vxr", fs.readFileSync(counter.replay));
  await page.waitForFunction(() => window.varkonix.header.robots[0].name === "Counter");
  await page.evaluate(() => window.varkonix.seek(20));
  assert.equal((await page.evaluate(() => window.varkonix.shown())).robots[0].variables.A, counter.a_after.get(20));
  assert.equal(await page.evaluate(() => document.querySelectorAll("#robots .robot").length), 2);

  // A file of version 1, written before replays held the variables.
  const old = counter.lines.map((line, i) => {
    if (i === 0) return { ...line, version: 1 };
    for (const c of Object.values(line.r || {})) delete c.v;
    return line;
  });
  const old_bytes = zlib.gzipSync(old.map((l) => JSON.stringify(l)).join("\n") + "\n");
  await drop(page, "old.vxr", old_bytes);
  await page.waitForFunction(() => window.varkonix.header.version === 1);
  await page.evaluate(() => window.varkonix.seek(20));
  assert.match(await page.textContent("#robots"), /variables: not in this replay/);
  const before = (await page.evaluate(() => window.varkonix.shown())).robots[0];
  assert.equal(before.armor > 0, true);

  // What is no replay is said, and the replay shown stays.
  await drop(page, "notes.txt", Buffer.from("not a replay"));
  await page.waitForFunction(() => document.getElementById("result").textContent.startsWith("notes.txt cannot be shown"));
  assert.equal(await page.evaluate(() => window.varkonix.header.version), 1);
  await page.close();
});

test("on a phone the page fits the screen's width", async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 375, height: 667 });
  await page.goto("file://" + vga.page);
  await page.evaluate(() => window.varkonix.ready.then(() => true));
  const widths = await page.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    arena: document.getElementById("arena").getBoundingClientRect().right,
    panel: Math.max(...[...document.querySelectorAll(".robot")].map((p) => p.getBoundingClientRect().right)),
  }));
  assert.ok(widths.page <= 375, JSON.stringify(widths));
  assert.ok(widths.arena <= 375, JSON.stringify(widths));
  assert.ok(widths.panel <= 375, JSON.stringify(widths));
  await page.close();
});

// The word "speed" is no button: clicking it changes nothing.
test("clicking the word speed leaves the speed", async () => {
  const page = await open_page(vga.page);
  await page.click(".speed", { position: { x: 5, y: 5 } });
  assert.equal((await page.evaluate(() => window.varkonix.shown())).speed, 1);
  await page.close();
});

// A robot clicked in the arena is selected, its panel marked; its chart of armor and heat takes
// the page to the tick clicked.
test("a robot is selected by a click, and its chart goes to a tick", async () => {
  const page = await open_page(vga.page);
  await page.evaluate(() => window.varkonix.seek(10));
  const robot = (await page.evaluate(() => window.varkonix.shown())).robots[1];
  const spot = await page.evaluate(([x, y]) => {
    const box = document.getElementById("arena").getBoundingClientRect();
    const screen = window.varkonix.header.screen;
    const width = 0.75 * screen.width;
    const px = Math.trunc(0.025 * width + (x / 1e6) * 0.95 * width) + 1;
    const py = Math.trunc(0.025 * screen.height + (y / 1e6) * 0.95 * screen.height) + 1;
    return [box.left + ((px + 0.5) / screen.width) * box.width, box.top + ((py + 0.5) / screen.height) * box.height];
  }, [robot.x, robot.y]);
  await page.mouse.click(spot[0], spot[1]);
  assert.equal((await page.evaluate(() => window.varkonix.shown())).selected, 2);
  assert.equal(await page.evaluate(() => document.querySelector(".robot.selected").dataset.robot), "2");

  const chart = await page.evaluate(() => {
    const box = document.querySelector(".robot[data-robot='1'] .history").getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
  await page.mouse.click(chart.x, chart.y);
  const last = await page.evaluate(() => window.varkonix.ticks);
  const tick = (await page.evaluate(() => window.varkonix.shown())).tick;
  assert.ok(Math.abs(tick - last / 2) <= 2, tick + " of " + last);
  await page.close();
});

// With labels on, no two names overlap and none leaves the arena: at ticks of a match, and
// where two robots stand almost on each other or by the arena's edge.
test("the labels' names stay apart and inside the arena", async () => {
  const counter = record_counter_once();
  const page = await open_page(vga.page);
  // The box, not the key: a click waits for the page to take it, and says if it did not.
  await page.check("#show-labels");
  const moments = [];
  const last = await page.evaluate(() => window.varkonix.ticks);
  for (let t = 0; t <= last; t += Math.max(1, Math.floor(last / 20))) moments.push([null, t]);
  // The counter's match with both robots put at tick 0 where their names would collide or
  // leave the arena.
  for (const [one, two] of [[[500000, 500000], [503000, 501000]], [[999000, 1000], [996000, 3000]]]) {
    const lines = counter.lines.map((l) => JSON.parse(JSON.stringify(l)));
    Object.assign(lines[1].r["1"], { x: one[0], y: one[1] });
    Object.assign(lines[1].r["2"], { x: two[0], y: two[1] });
    moments.push([zlib.gzipSync(lines.map((l) => JSON.stringify(l)).join("\n") + "\n"), 0]);
  }
  for (const [file, t] of moments) {
    if (file) {
      await drop(page, "crafted.vxr", file);
      await page.waitForFunction(() => window.varkonix.header.robots[0].name === "Counter");
      // A new replay starts with its labels off, and its box says so.
      assert.equal((await page.evaluate(() => window.varkonix.shown())).labels, false);
      await page.check("#show-labels");
      await page.evaluate(() => window.varkonix.seek(1));
    }
    await page.evaluate((tick) => window.varkonix.seek(tick), t);
    const s = await page.evaluate(() => window.varkonix.shown());
    const boxes = s.label_boxes;
    assert.equal(boxes.length, s.robots.filter((r) => r.armor > 0).length, "tick " + t);
    boxes.forEach((b, i) => {
      assert.ok(b.left >= 0 && b.top >= 0 && b.right <= s.label_area.width && b.bottom <= s.label_area.height,
        "tick " + t + ": " + JSON.stringify(b));
      for (const o of boxes.slice(0, i)) {
        const apart = b.right <= o.left || o.right <= b.left || b.bottom <= o.top || o.bottom <= b.top;
        assert.ok(apart, "tick " + t + ": " + JSON.stringify([b, o]));
      }
    });
  }
  await page.close();
});
