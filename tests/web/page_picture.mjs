// The picture of the replay page in the README, taken with the browser of the tests:
//   node tests/web/page_picture.mjs build/varkonix docs/replay-page.png
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { open_browser, scratch_dir } from "./browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const [binary, picture] = process.argv.slice(2).map((p) => path.resolve(p));
const dir = scratch_dir();
const page_file = path.join(dir, "melee.html");
execFileSync(binary, ["--seed", "1", "--html", page_file, "melee.cfg"], {
  cwd: path.join(root, "examples"),
  stdio: "ignore",
  env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
});
const browser = await open_browser(dir);
try {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1500, height: 900 });
  await page.goto("file://" + page_file);
  await page.evaluate(() => window.varkonix.ready.then(() => true));
  await page.evaluate(() => window.varkonix.seek(236));
  await page.keyboard.press("l");
  fs.writeFileSync(picture, await page.screenshot({ fullPage: true }));
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
