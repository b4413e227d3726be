// Debian's chromium, headless, with a new empty profile and nothing that reaches out on its own.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

export function scratch_dir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "varkonix-web-"));
}

// A browser whose profile lives in `dir`/profile; close() ends it.
export async function open_browser(dir) {
  const profile = path.join(dir, "profile");
  fs.mkdirSync(profile);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    viewport: { width: 1400, height: 1000 },
    deviceScaleFactor: 1,
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  return { context, close: () => context.close() };
}
