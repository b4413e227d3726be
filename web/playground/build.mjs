// Makes the playground: one HTML file holding the editor's bundle, the engine's script, the
// replay player of web/ and the sample robots, so that it asks nothing of the network.
// Usage: node build.mjs ENGINE.js OUTPUT.html
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.join(here, "..");
const examples = path.join(here, "..", "..", "examples");

async function bundle(entry) {
  const out = await esbuild.build({
    entryPoints: [path.join(here, "src", entry)],
    bundle: true,
    minify: true,
    format: "iife",
    target: "es2020",
    write: false,
    legalComments: "none",
  });
  return out.outputFiles[0].text;
}

// The player's page without its head and scripts: the markup its script works on, with no
// replay in it (the playground gives it one by script).
function player_markup(html) {
  const start = html.indexOf("<body>\n");
  const end = html.indexOf("<script>\n{{script}}");
  if (start < 0 || end < 0) throw new Error("web/player.html: no <body> or no {{script}}");
  return html.slice(start + "<body>\n".length, end).replace("{{title}}", "No match played yet").replace("{{replay}}", "");
}

function samples() {
  const robots = {};
  for (const file of fs.readdirSync(examples).filter((f) => f.endsWith(".VX")).sort())
    robots[file.slice(0, -3)] = fs.readFileSync(path.join(examples, file), "utf8");
  // Inside a script element, "<" is written as an escape so that nothing ends it early.
  return JSON.stringify(robots).replace(/</g, "\\u003c");
}

// A script's text ends its element at the first "</script": none may hold one.
function inline(name, text) {
  if (/<\/script/i.test(text)) throw new Error(name + " holds </script and cannot be put inside the page");
  return text;
}

async function main() {
  const [engine_path, output] = process.argv.slice(2);
  if (!engine_path || !output) throw new Error("usage: node build.mjs ENGINE.js OUTPUT.html");
  const read = (file) => fs.readFileSync(file, "utf8");
  const values = {
    player_style: read(path.join(web, "player.css")),
    style: read(path.join(here, "playground.css")),
    player_markup: player_markup(read(path.join(web, "player.html"))),
    samples: samples(),
    engine: inline("the engine", read(engine_path)),
    worker: inline("the worker", await bundle("worker.js")),
    player_script: inline("web/player.js", read(path.join(web, "player.js"))),
    script: inline("the page's script", await bundle("main.js")),
  };
  const page = read(path.join(here, "playground.html")).replace(/\{\{(\w+)\}\}/g, (all, key) => {
    if (!(key in values)) throw new Error("playground.html: nothing for " + all);
    return values[key];
  });
  // Written beside and renamed: a failed build leaves the page before it whole.
  fs.mkdirSync(path.dirname(output), { recursive: true });
  const part = output + ".part" + process.pid;
  fs.writeFileSync(part, page);
  fs.renameSync(part, output);
  console.log(output + ": " + Buffer.byteLength(page) + " bytes");
}

main().catch((error) => {
  console.error("build-playground: " + error.message);
  process.exit(1);
});
