// The engine in WebAssembly (build-wasm/varkonix-engine.js) under Node against the native
// program: the same matches, results lines and replay bytes for the sample configurations, the
// same --check diagnostics and hover help, and the commands it cannot run refused.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import {
  each_at_most,
  files_of,
  load_engine,
  native_language_server,
  run_native,
} from "./engine.mjs";

const examples = process.env.VARKONIX_EXAMPLES;
const configurations = ["duel.cfg", "melee.cfg", "tournament.cfg"];
const seeds = Array.from({ length: 500 }, (_, i) => i + 1);
const native_lanes = Math.max(1, Math.min(8, os.availableParallelism() - 1));

const engine = await load_engine();

function scratch(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "varkonix-engine-"));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return dir;
}

// A results file's lines, the header's description of the build (compiler, processor, C
// library) left out: the fingerprint of what the engine computes stays.
function results_lines(bytes) {
  const lines = Buffer.from(bytes).toString("utf8").split("\n");
  const header = JSON.parse(lines[0]);
  delete header.engine.build;
  return [JSON.stringify(header), ...lines.slice(1)];
}

function first_difference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); i++) if (a[i] !== b[i]) return i;
  return -1;
}

test("500 seeds play the native program's matches: output, replay bytes and results lines", async () => {
  const sample = files_of(examples);
  const dir = scratch(sample);
  const differing = [];
  // One game per seed, the sample configurations in turn, its first match recorded.
  const play_args = (seed) => [
    "--seed",
    String(seed),
    "--full-speed",
    "--max-ticks",
    "20000",
    "--replay",
    `m${seed}.vxr`,
    configurations[seed % configurations.length],
  ];
  const natives = await each_at_most(native_lanes, seeds, (seed) =>
    run_native(play_args(seed), dir),
  );
  for (const seed of seeds) {
    const native = natives[seed - 1];
    const web = engine.run(play_args(seed), sample);
    const native_replay = fs.readFileSync(path.join(dir, `m${seed}.vxr`));
    const same =
      web.status === native.status &&
      Buffer.compare(Buffer.from(web.stdout_bytes), native.stdout) === 0 &&
      Buffer.compare(Buffer.from(web.stderr_bytes), native.stderr) === 0 &&
      Buffer.compare(Buffer.from(web.files[`m${seed}.vxr`]), native_replay) === 0;
    if (!same) differing.push(seed);
    assert.deepEqual(Object.keys(web.files), [`m${seed}.vxr`]);
  }
  // The 500 seeds of a batch of each configuration, every 50th match's replay written too.
  for (const configuration of configurations) {
    const args = [
      "--seed",
      "11",
      "--batch",
      "--jobs",
      "1",
      "--matches",
      String(seeds.length),
      "--results",
      "r.jsonl",
      "--replays",
      "replays",
      "--replays-of",
      "every:50",
      configuration,
    ];
    const native = await run_native(args, dir);
    const web = engine.run(args, sample);
    assert.equal(web.status, native.status, configuration);
    assert.equal(web.stdout, native.stdout.toString("utf8"), configuration);
    const native_lines = results_lines(fs.readFileSync(path.join(dir, "r.jsonl")));
    const web_lines = results_lines(web.files["r.jsonl"]);
    const at = first_difference(web_lines, native_lines);
    assert.equal(at, -1, `${configuration}: results line ${at + 1} differs`);
    const replays = fs.readdirSync(path.join(dir, "replays")).sort();
    assert.equal(replays.length, seeds.length / 50);
    for (const name of replays) {
      const native_replay = fs.readFileSync(path.join(dir, "replays", name));
      const web_replay = web.files[`replays/${name}`];
      assert.ok(web_replay, `${configuration}: no replays/${name}`);
      assert.equal(Buffer.compare(Buffer.from(web_replay), native_replay), 0, `replays/${name}`);
    }
    fs.rmSync(path.join(dir, "replays"), { recursive: true });
  }
  assert.deepEqual(differing, [], `seeds whose game differs from the native one: ${differing}`);
});

test("the other commands print and write what the native program does", async () => {
  const files = files_of(examples);
  for (const robot of ["Sniper", "Rammer", "Hunter"])
    files[`pool/${robot}.VX`] = files[`${robot}.VX`];
  files["folder/keep.txt"] = "a folder, no configuration";
  const dir = scratch({});
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), bytes);
  }
  for (const args of [
    ["--seed", "3", "--league", "--pool", "pool", "--rounds", "1", "--report-html", "l.html", "melee.cfg"],
    ["--seed", "3", "--compare", "Sniper.VX", "Hunter.VX", "--pool", "pool", "melee.cfg"],
    ["--seed", "3", "--batch", "--matches", "40", "--report-html", "b.html", "tournament.cfg"],
    ["--seed", "4", "--full-speed", "--html", "m.html", "duel.cfg"],
    ["--seed", "4", "--full-speed", "--trace", "1", "--trace-ticks", "1-40", "duel.cfg"],
    ["--help"],
    ["--version"],
    ["--seed", "5", "--matches", "0", "--batch", "melee.cfg"],
    ["missing.cfg"],
    ["folder"],
  ]) {
    const native = await run_native(args, dir);
    const web = engine.run(args, files);
    const what = args.join(" ");
    assert.equal(web.status, native.status, what);
    assert.equal(web.stdout, native.stdout.toString("utf8"), what);
    assert.equal(web.stderr, native.stderr.toString("utf8"), what);
    for (const [name, bytes] of Object.entries(web.files))
      assert.deepEqual(Buffer.from(bytes), fs.readFileSync(path.join(dir, name)), `${what}: ${name}`);
  }
});

// A robot with mistakes of several kinds, an accented comment moving its columns, and a
// configuration with its own.
const robot = [
  "; Fautif: a robot written in haste, é and all",
  "ANGLE 8",
  ":1",
  "IF SCAN<1500 GOTO 7",
  "MOVE 200",
  "IF X<5",
  "SHIFT 15 ; é",
  "GOTO 1",
  "FIRE",
  "GOSUB 2",
].join("\n");
const configuration = ["-GN", "-R3 ", "-Q", "Fautif", "Absent", ""].join("\n");

test("--check gives the native program's diagnostics and status", async () => {
  const files = { "Fautif.VX": robot, "fautif.cfg": configuration };
  const dir = scratch(files);
  for (const args of [["--check", "Fautif.VX"], ["--check", "fautif.cfg"], ["--check", "Nowhere.VX"]]) {
    const native = await run_native(args, dir);
    const web = engine.run(args, files);
    assert.notEqual(native.stderr.length, 0, args.join(" "));
    // The engine's folder is its own: a message naming the folder names that one.
    const native_stderr = native.stderr.toString("utf8").replaceAll(dir, "/varkonix");
    assert.deepEqual(
      [web.status, web.stdout, web.stderr],
      [native.status, native.stdout.toString("utf8"), native_stderr],
      args.join(" "),
    );
  }
});

test("hover gives the native language server's text", async () => {
  const dir = scratch({ "Fautif.VX": robot });
  const server = native_language_server(dir);
  await server.request("initialize", { processId: null, rootUri: null, capabilities: {} });
  server.notify("initialized", {});
  const uri = "file://" + path.join(dir, "Fautif.VX");
  server.notify("textDocument/didOpen", {
    textDocument: { uri, languageId: "varkonix", version: 1, text: robot },
  });
  // [line, column]: a keyword, a system variable, a comparison, a label, a jump's label, a
  // comment, past the end, after the accent, beyond the last line.
  const places = [
    [1, 2],
    [3, 3],
    [3, 7],
    [2, 1],
    [7, 5],
    [0, 10],
    [1, 40],
    [6, 1],
    [6, 12],
    [9, 1],
    [20, 0],
  ];
  let found = 0;
  try {
    for (const [line, character] of places) {
      const native = await server.request("textDocument/hover", {
        textDocument: { uri },
        position: { line, character },
      });
      const expected = native ? native.contents.value : "";
      if (expected) found++;
      assert.equal(engine.hover(robot, line, character), expected, `line ${line}, column ${character}`);
    }
  } finally {
    await server.close();
  }
  assert.ok(found >= 4, "the places chosen find help");
});

test("what needs more than a page has is refused as a usage error", () => {
  const files = files_of(examples);
  for (const [args, what] of [
    [["--lsp"], "--lsp"],
    [["--watch", "duel.cfg"], "--watch"],
    [["--jobs", "2", "--batch", "melee.cfg"], "--jobs 2"],
    [["--gif", "a.gif", "duel.cfg"], "--gif"],
    [["hill", "standings", "h"], "hill"],
    [["--merge", "a.jsonl"], "--merge"],
  ]) {
    const web = engine.run(args, files);
    assert.equal(web.status, 64, args.join(" "));
    assert.equal(
      web.stderr,
      `varkonix: ${what}: not available in the web engine; try varkonix --help\n`,
      args.join(" "),
    );
    assert.deepEqual(web.files, {});
  }
});

test("each run has a folder of its own and hands back what it wrote", () => {
  const files = files_of(examples);
  const first = engine.run(["--seed", "1", "--full-speed", "--replay", "a.vxr", "melee.cfg"], files);
  assert.deepEqual(Object.keys(first.files), ["a.vxr"]);
  // The robots and the replay of the run before are gone; a file given as text is read.
  const second = engine.run(["--seed", "1", "--full-speed", "--replay", "b.vxr", "melee.cfg"], {
    "melee.cfg": "-GN\n-N1\nSniper\nA\n",
  });
  assert.equal(second.status, 1);
  assert.match(second.stderr, /Sniper/);
  assert.deepEqual(second.files, {});
  // Unchanged inputs are not handed back; a file in a folder is put and taken there.
  const third = engine.run(
    ["--seed", "2", "--batch", "--matches", "3", "--results", "out/r.jsonl", "sub/duel.cfg"],
    {
      "sub/duel.cfg": "-GN\nSniper\nRammer\n",
      "sub/Sniper.VX": files["Sniper.VX"],
      "sub/Rammer.VX": files["Rammer.VX"],
      "out/keep.txt": "x",
    },
  );
  assert.equal(third.status, 0, third.stderr);
  assert.deepEqual(Object.keys(third.files), ["out/r.jsonl"]);
});

test("a series tells its progress, ending with every match done", () => {
  const calls = [];
  engine.on_progress = (done, total) => calls.push([done, total]);
  try {
    const result = engine.run(
      ["--seed", "3", "--batch", "--matches", "300", "melee.cfg"],
      files_of(examples),
    );
    assert.equal(result.status, 0);
  } finally {
    engine.on_progress = undefined;
  }
  assert.ok(calls.length >= 1);
  assert.deepEqual(calls.at(-1), [300, 300]);
  for (let i = 1; i < calls.length; i++) assert.ok(calls[i][0] >= calls[i - 1][0]);
  assert.ok(calls.every(([, total]) => total === 300));
});

test("the version names the engine's fingerprint, the native program's", async () => {
  const native = await run_native(["--version"], examples);
  const dir = scratch(files_of(examples));
  await run_native(["--seed", "1", "--batch", "--matches", "1", "--results", "r.jsonl", "duel.cfg"], dir);
  const header = JSON.parse(fs.readFileSync(path.join(dir, "r.jsonl"), "utf8").split("\n")[0]);
  assert.equal(engine.version, `${native.stdout.toString().trim()}, engine ${header.engine.fingerprint}`);
});
