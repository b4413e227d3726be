// The picture of the report page in the README, taken with the browser of the tests:
//   node tests/web/report_picture.mjs build/varkonix docs/report-page.png
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { open_browser, scratch_dir } from "./browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const [binary, picture] = process.argv.slice(2).map((p) => path.resolve(p));
const dir = scratch_dir();
const page_file = path.join(dir, "report.html");
execFileSync(binary, ["--batch", "--seed", "7", "--matches", "1000", "--report-html", page_file, "tournament.cfg"], {
  cwd: path.join(root, "examples"),
  stdio: "ignore",
});
const browser = await open_browser(dir);
try {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 960, height: 900 });
  await page.goto("file://" + page_file);
  // The plots; the printed report below them is the terminal's.
  const report = await page.locator("section.report").boundingBox();
  fs.writeFileSync(picture, await page.screenshot({ fullPage: true, clip: { x: 0, y: 0, width: 960, height: report.y - 8 } }));
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
