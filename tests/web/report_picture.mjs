// The pictures of the report pages in the README, taken with the browser of the tests:
//   node tests/web/report_picture.mjs build/varkonix docs
// writes docs/report-page.png (a batch's page, its plots) and docs/league-page.png (a league's
// page, down to its duel table).
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { open_browser, scratch_dir } from "./browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const [binary, docs] = process.argv.slice(2).map((p) => path.resolve(p));
const dir = scratch_dir();
const pictures = [
  ["report-page.png", ["--batch", "--seed", "7", "--matches", "1000"], "section.report"],
  ["league-page.png", ["--league", "--seed", "7", "--rounds", "20"], "#dealt"],
];
const browser = await open_browser(dir);
try {
  for (const [picture, options, below] of pictures) {
    const page_file = path.join(dir, picture.replace(".png", ".html"));
    execFileSync(binary, [...options, "--report-html", page_file, "tournament.cfg"], {
      cwd: path.join(root, "examples"),
      stdio: "ignore",
    });
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 960, height: 900 });
    await page.goto("file://" + page_file);
    // Down to the section that `below` starts.
    const end = await page.locator(below).evaluate((e) => e.closest("section").getBoundingClientRect().top);
    fs.writeFileSync(path.join(docs, picture), await page.screenshot({ fullPage: true, clip: { x: 0, y: 0, width: 960, height: end - 8 } }));
    await page.close();
  }
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
