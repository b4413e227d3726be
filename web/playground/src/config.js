// The battle the page sets up, written as the game's configuration file and command lines.

export const config_file = "battle.cfg";
// Robot names as the hill takes them, short enough for NAME.VX to be a whole file name.
export const name_pattern = /^[A-Za-z0-9_-]{1,17}$/;
export const most_robots = 6;

export function robot_file(name) {
  return name + ".VX";
}

// The game in text mode without title or sound, as a page plays it, with the settings chosen.
export function config_text(battle) {
  const lines = ["; A battle set up in the playground", "-GN", "-TN", "-Q"];
  lines.push("-P" + battle.lines_per_tick, "-F" + battle.missiles);
  if (battle.bars) lines.push("-A");
  lines.push(...battle.robots);
  return lines.join("\n") + "\n";
}

// Seeds are whole numbers of 64 bits: kept as text, as a double would round the large ones.
export function seed_fault(seed) {
  if (!/^[0-9]{1,20}$/.test(seed) || BigInt(seed) > 18446744073709551615n)
    return "a seed is a whole number from 0 to 18446744073709551615";
  return "";
}

function common(battle) {
  const args = ["--seed", battle.seed];
  if (battle.max_ticks) args.push("--max-ticks", String(battle.max_ticks));
  return args;
}

// The command lines of a match recorded as a replay, a batch, a league and a comparison.
export function run_args(battle, replay) {
  return [...common(battle), "--replay", replay, config_file];
}

export function batch_args(battle, matches) {
  return ["--batch", ...common(battle), "--matches", String(matches), "--jobs", "1", config_file];
}

export function league_args(battle, rounds) {
  return ["--league", ...common(battle), "--rounds", String(rounds), "--jobs", "1", config_file];
}

export function compare_args(battle, old_name, new_name, max_matches) {
  return ["--compare", robot_file(old_name), robot_file(new_name), ...common(battle),
    "--max-matches", String(max_matches), "--jobs", "1", config_file];
}

// The files a command reads: the configuration and every robot named.
export function battle_files(battle, sources, extra = []) {
  const files = { [config_file]: config_text(battle) };
  for (const name of [...battle.robots, ...extra]) files[robot_file(name)] = sources(name);
  return files;
}
