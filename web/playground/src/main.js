// The playground: robots edited with the language's colours, checks and help, battles set up
// and played by the engine the page carries, the match shown by the replay player. Nothing is
// asked of the network, unless a hill served the page: then Submit sends a robot to it.
import { EditorState } from "@codemirror/state";
import { EditorView, keymap, lineNumbers, highlightActiveLine, drawSelection, hoverTooltip } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { linter, lintGutter, forEachDiagnostic } from "@codemirror/lint";
import { robot_language, robot_colors } from "./language.js";
import { parse_check } from "./check.js";
import { Robots, name_of_file } from "./robots.js";
import { EngineWorker } from "./engine.js";
import {
  battle_files, batch_args, compare_args, config_text, league_args, most_robots, name_pattern,
  robot_file, run_args, seed_fault,
} from "./config.js";

const $ = (id) => document.getElementById(id);
const page_title = document.title;
const served_by_hill = document.querySelector('meta[name="varkonix-served-by"]').content === "hill";
const replay_name = "match.vxr";
const battle_key = "varkonix.playground.battle";

// The browser's storage, or one that lasts as long as the page where the browser keeps none.
function storage() {
  try {
    const s = window.localStorage;
    s.getItem(battle_key);
    return s;
  } catch {
    const kept = new Map();
    return { getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, String(v)) };
  }
}

const store = storage();
const robots = new Robots(JSON.parse($("samples").textContent), store);
const engine = $("engine-source").textContent;
const worker_source = $("worker-source").textContent;
// Checks, help and single matches in one worker; a series in another, so that a long one can be
// stopped and never holds up the editor.
const tools = new EngineWorker(engine, worker_source);
let series = null;

// --- The battle's settings -------------------------------------------------------------------

function random_seed() {
  const words = crypto.getRandomValues(new Uint32Array(2));
  return ((BigInt(words[0]) << 32n) | BigInt(words[1])).toString();
}

function load_battle() {
  const fallback = { robots: ["Sniper", "Rammer"], seed: random_seed(), lines_per_tick: 2, missiles: 4,
    max_ticks: 100000, bars: false };
  try {
    const kept = JSON.parse(store.getItem(battle_key) || "null");
    if (!kept || !Array.isArray(kept.robots) || typeof kept.seed !== "string") return fallback;
    return { ...fallback, ...kept };
  } catch {
    return fallback;
  }
}

let battle = load_battle();

function whole(id, low, high, fallback) {
  const v = Number($(id).value);
  return Number.isInteger(v) && v >= low && v <= high ? v : fallback;
}

// The settings as the inputs have them; robots no longer there are left out.
function read_battle() {
  battle = {
    robots: battle.robots.filter((n) => robots.has(n)),
    seed: $("seed").value.trim(),
    lines_per_tick: whole("lines-per-tick", 1, 65535, 2),
    missiles: whole("missiles", 0, 10, 4),
    max_ticks: whole("max-ticks", 1, 4294967295, 100000),
    bars: $("bars").checked,
  };
  try {
    store.setItem(battle_key, JSON.stringify(battle));
  } catch {
    // Not kept: the page still plays it.
  }
  $("config-text").textContent = config_text(battle);
  return battle;
}

function show_battle() {
  $("seed").value = battle.seed;
  $("lines-per-tick").value = battle.lines_per_tick;
  $("missiles").value = battle.missiles;
  $("max-ticks").value = battle.max_ticks;
  $("bars").checked = battle.bars;
  read_battle();
}

// A checkbox for each robot; at most six ticked.
function show_battle_robots() {
  const list = $("battle-robots");
  list.replaceChildren();
  const chosen = new Set(battle.robots);
  for (const name of robots.names()) {
    const box = Object.assign(document.createElement("input"), { type: "checkbox", checked: chosen.has(name) });
    box.dataset.robot = name;
    box.disabled = !chosen.has(name) && chosen.size >= most_robots;
    // Seats in the order the robots are picked.
    box.addEventListener("change", () => {
      battle.robots = battle.robots.filter((n) => n !== name);
      if (box.checked) battle.robots.push(name);
      show_battle_robots();
      read_battle();
    });
    const label = document.createElement("label");
    label.append(box, " " + name);
    const item = document.createElement("li");
    item.append(label);
    list.append(item);
  }
  for (const id of ["compare-old", "compare-new"]) {
    const select = $(id);
    const was = select.value;
    select.replaceChildren(...robots.names().map((n) => new Option(n, n)));
    if (robots.has(was)) select.value = was;
  }
}

// --- The robots and the editor ---------------------------------------------------------------

let current = null;
const editor_states = new Map();  // name -> EditorState, so each robot keeps its own undo

function note(id, text, is_error = false) {
  $(id).textContent = text;
  $(id).classList.toggle("error", is_error);
}

let checked_text = null;  // the last text whose check was shown
const check_source = linter(async (view) => {
  const name = current;
  const text = view.state.doc.toString();
  const file = robot_file(name);
  const result = await tools.run(["--check", file], { [file]: text });
  const found = parse_check(result.stderr + "\n" + result.stdout, file, text);
  if (view.state.doc.toString() === text) {
    checked_text = text;
    const errors = found.filter((d) => d.severity === "error").length;
    const warnings = found.length - errors;
    note("check-status", found.length === 0 ? "No error, no warning."
      : errors + (errors === 1 ? " error, " : " errors, ") + warnings + (warnings === 1 ? " warning." : " warnings."),
    errors > 0);
  }
  return found;
}, { delay: 250 });

const help = hoverTooltip(async (view, pos) => {
  const line = view.state.doc.lineAt(pos);
  const text = await tools.hover(view.state.doc.toString(), line.number - 1, pos - line.from);
  if (!text) return null;
  return { pos, above: true, create: () => ({ dom: help_text(text) }) };
});

// The server's help is Markdown of paragraphs and `code`: shown as such, as text.
function help_text(markdown) {
  const dom = document.createElement("div");
  dom.className = "hover-help";
  for (const paragraph of markdown.split(/\n\s*\n/)) {
    const p = document.createElement("p");
    paragraph.split("`").forEach((part, i) => {
      p.append(i % 2 ? Object.assign(document.createElement("code"), { textContent: part }) : part);
    });
    dom.append(p);
  }
  return dom;
}

const keep_changes = EditorView.updateListener.of((update) => {
  if (!update.docChanged || current === null) return;
  if (!robots.put(current, update.state.doc.toString()))
    note("robots-note", "The browser keeps no more: this change lasts only while the page is open.", true);
  show_robot_list();
});

function editor_state(name) {
  return EditorState.create({
    doc: robots.source(name),
    extensions: [
      lineNumbers(), history(), drawSelection(), highlightActiveLine(), lintGutter(), EditorView.lineWrapping,
      keymap.of([...defaultKeymap, ...historyKeymap]),
      robot_language, robot_colors, check_source, help, keep_changes,
      EditorView.theme({}, { dark: true }),
    ],
  });
}

const view = new EditorView({ parent: $("editor") });

function open_robot(name) {
  if (current !== null) editor_states.set(current, view.state);
  current = name;
  view.setState(editor_states.get(name) || editor_state(name));
  $("editor-title").textContent = robot_file(name);
  note("check-status", "");
  show_robot_list();
  // A comparison of the robot shown with another.
  $("compare-new").value = name;
  if ($("compare-old").value === name) $("compare-old").value = robots.names().find((n) => n !== name);
}

function show_robot_list() {
  const list = $("robot-list");
  list.replaceChildren();
  for (const name of robots.names()) {
    const item = document.createElement("li");
    item.dataset.robot = name;
    item.classList.toggle("chosen", name === current);
    const tag = robots.changed(name) ? "sample, changed" : robots.is_sample(name) ? "sample" : "yours";
    item.append(name, Object.assign(document.createElement("span"), { className: "tag", textContent: tag }));
    item.addEventListener("click", () => open_robot(name));
    list.append(item);
  }
  const own = current !== null && !robots.is_sample(current);
  $("remove").textContent = own ? "Delete" : "Revert";
  $("remove").disabled = current === null || (!own && !robots.changed(current));
}

// A name the game can take that no robot has, in any case; "" when it is one.
function new_name_fault(name) {
  if (!name_pattern.test(name)) return "A robot's name is 1 to 17 letters, digits, '_' or '-'.";
  if (robots.names().some((n) => n.toUpperCase() === name.toUpperCase())) return "There is a robot " + name + " already.";
  return "";
}

function new_robot() {
  const name = $("new-name").value.trim();
  const fault = new_name_fault(name);
  if (fault) return note("robots-note", fault, true);
  robots.put(name, "; " + name + "\nANGLE 10\n:1\nIF ENEMY FIRE\nSHIFT 15\nGOTO 1\n");
  $("new-name").value = "";
  note("robots-note", "");
  show_battle_robots();
  open_robot(name);
}

// Robot files taken as the user's robots, their lines ended as the editor ends them.
async function upload(files) {
  const taken = [];
  const refused = [];
  for (const file of files) {
    const name = name_of_file(file.name);
    if (!name) {
      refused.push(file.name);
      continue;
    }
    editor_states.delete(name);
    robots.put(name, (await file.text()).replace(/\r\n?/g, "\n"));
    taken.push(name);
  }
  note("robots-note", (taken.length ? "Uploaded " + taken.join(", ") + ". " : "") +
    (refused.length ? "Not taken: " + refused.join(", ") +
      " (a robot file is NAME.VX, NAME 1 to 17 letters, digits, '_' or '-')." : ""), refused.length > 0);
  if (taken.length === 0) return;
  show_battle_robots();
  if (taken.includes(current)) current = null;
  open_robot(taken[taken.length - 1]);
}

function download() {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([robots.source(current)], { type: "text/plain" }));
  link.download = robot_file(current);
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function remove_robot() {
  const name = current;
  if (!robots.is_sample(name) && !confirm("Delete " + name + " from this browser?")) return;
  robots.remove(name);
  editor_states.delete(name);
  current = null;
  show_battle_robots();
  read_battle();
  open_robot(robots.has(name) ? name : robots.names()[0]);
}

// --- Playing ---------------------------------------------------------------------------------

// The reason the battle cannot be played, or "".
function battle_fault(b) {
  if (b.robots.length < 2) return "Choose 2 to 6 robots for the battle.";
  const fault = seed_fault(b.seed);
  return fault ? "The seed: " + fault + "." : "";
}

function busy(on) {
  for (const id of ["run", "batch", "league", "compare"]) $(id).disabled = on;
}

function printed(result) {
  $("printed").textContent = result.stdout + (result.stderr ? "\n" + result.stderr : "");
}

// The game's own words for the end of the match: the last winner or draw line it printed.
function outcome(stdout) {
  const lines = stdout.split("\n").filter((l) => /^(The winner is |Nobody wins)/.test(l));
  return lines.length ? lines[lines.length - 1] : "";
}

async function run_match() {
  const b = read_battle();
  const fault = battle_fault(b);
  if (fault) return note("battle-status", fault, true);
  busy(true);
  note("battle-status", "Playing seed " + b.seed + "\u2026");
  try {
    const started = performance.now();
    const result = await tools.run(run_args(b, replay_name), battle_files(b, (n) => robots.source(n)));
    printed(result);
    const replay = result.files && result.files[replay_name];
    if (result.status !== 0 || !replay) {
      $("printed-box").open = true;
      return note("battle-status", "The match was not played: " + (result.stderr.trim() || "exit status " + result.status), true);
    }
    const player = await window.varkonix.ready;
    await player.play(replay);
    document.title = page_title;
    const ms = Math.round(performance.now() - started);
    note("battle-status", "Seed " + b.seed + ": " + outcome(result.stdout) + " (played in " + ms + " ms)");
  } catch (error) {
    note("battle-status", "The match was not played: " + error.message, true);
  } finally {
    busy(false);
  }
}

async function run_series(args, files) {
  busy(true);
  $("progress").hidden = false;
  $("progress").value = 0;
  $("progress-text").textContent = "starting\u2026";
  $("stop").hidden = false;
  $("report").textContent = "";
  note("battle-status", "Playing\u2026");
  series = series || new EngineWorker(engine, worker_source);
  const worker = series;
  try {
    const result = await worker.run(args, files, (done, total) => {
      $("progress").max = Math.max(total, 1);
      $("progress").value = done;
      $("progress-text").textContent = done + " of " + total + " matches";
    });
    printed(result);
    $("report").textContent = result.stdout;
    note("battle-status", result.status === 0 ? "Done." : (result.stderr.trim() || "exit status " + result.status),
      result.status !== 0);
  } catch (error) {
    note("battle-status", worker.stopped ? "Stopped." : "The series failed: " + error.message, !worker.stopped);
  } finally {
    $("stop").hidden = true;
    $("progress").hidden = true;
    busy(false);
  }
}

function run_batch() {
  const b = read_battle();
  const fault = battle_fault(b);
  if (fault) return note("battle-status", fault, true);
  const matches = whole("batch-matches", 1, 1000000000, 200);
  return run_series(batch_args(b, matches), battle_files(b, (n) => robots.source(n)));
}

function run_league() {
  const b = read_battle();
  const fault = battle_fault(b);
  if (fault) return note("battle-status", fault, true);
  const rounds = whole("league-rounds", 1, 100000, 10);
  return run_series(league_args(b, rounds), battle_files(b, (n) => robots.source(n)));
}

function run_compare() {
  const b = read_battle();
  const old_name = $("compare-old").value;
  const new_name = $("compare-new").value;
  const opponents = b.robots.filter((n) => n !== old_name && n !== new_name);
  if (old_name === new_name) return note("battle-status", "Compare two different robots.", true);
  if (opponents.length === 0) return note("battle-status", "Choose opponents for the comparison in the battle.", true);
  const fault = seed_fault(b.seed);
  if (fault) return note("battle-status", "The seed: " + fault + ".", true);
  const matches = whole("compare-matches", 1, 1000000000, 2000);
  const against = { ...b, robots: opponents };
  return run_series(compare_args(against, old_name, new_name, matches),
    battle_files(against, (n) => robots.source(n), [old_name, new_name]));
}

function stop_series() {
  if (!series) return;
  series.stopped = true;
  series.stop();
  series = null;
}

// --- The hill that served the page -----------------------------------------------------------

async function submit() {
  const name = current;
  const token = $("token").value.trim();
  if (!token) return ($("submit-answer").textContent = "The author's token is needed.");
  $("submit-answer").textContent = "Sending " + name + "\u2026";
  try {
    const reply = await fetch("/api/robots", {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer " + token },
      body: JSON.stringify({ name, source: robots.source(name) }),
    });
    const body = await reply.json();
    $("submit-answer").textContent = reply.status === 201
      ? (body.replaced ? "A new version of " : "Accepted: ") + name + ", " + body.new_matches + " matches to play."
      : body.error + (body.diagnostics ? "\n" + body.diagnostics : "");
  } catch (error) {
    $("submit-answer").textContent = "The hill did not answer: " + error.message;
  }
}

// --- Start -----------------------------------------------------------------------------------

function wire() {
  $("new-robot").addEventListener("click", new_robot);
  $("new-name").addEventListener("keydown", (e) => e.key === "Enter" && new_robot());
  $("upload").addEventListener("change", () => upload([...$("upload").files]).then(() => ($("upload").value = "")));
  $("download").addEventListener("click", download);
  $("remove").addEventListener("click", remove_robot);
  for (const id of ["seed", "lines-per-tick", "missiles", "max-ticks", "bars"]) $(id).addEventListener("change", read_battle);
  $("new-seed").addEventListener("click", () => {
    $("seed").value = random_seed();
    read_battle();
  });
  $("run").addEventListener("click", run_match);
  $("batch").addEventListener("click", run_batch);
  $("league").addEventListener("click", run_league);
  $("compare").addEventListener("click", run_compare);
  $("stop").addEventListener("click", stop_series);
  // Robot files dropped on the workbench are uploaded, before the editor would paste them in;
  // the player below takes replays. Text dragged within the editor stays the editor's.
  const has_files = (e) => e.dataTransfer && [...e.dataTransfer.types].includes("Files");
  $("workbench").addEventListener("dragover", (e) => has_files(e) && e.preventDefault(), true);
  $("workbench").addEventListener("drop", (e) => {
    if (!has_files(e)) return;
    e.preventDefault();
    e.stopPropagation();
    upload([...e.dataTransfer.files]);
  }, true);
  if (served_by_hill) {
    $("submit-box").hidden = false;
    $("submit").addEventListener("click", submit);
  }
}

async function start() {
  wire();
  show_battle_robots();
  show_battle();
  open_robot(robots.names()[0]);
  try {
    const version = await tools.version();
    $("engine-status").textContent = version;
    busy(false);
  } catch (error) {
    $("engine-status").textContent = "The engine cannot start: " + error.message;
    throw error;
  }
}

// For tests and the curious: the diagnostics shown, by line, whether they are those of the text
// in the editor, and that text.
function diagnostics() {
  const found = [];
  forEachDiagnostic(view.state, (d, from) =>
    found.push({ line: view.state.doc.lineAt(from).number, severity: d.severity, message: d.message }));
  return found;
}

window.playground = {
  ready: start(),
  diagnostics,
  checked: () => checked_text === view.state.doc.toString(),
  text: () => view.state.doc.toString(),
  served_by_hill,
};
