// Starts Debian's Chromium (found on PATH) through playwright-core, and the
// screenshot folder under build/ that the suites write to.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const SIZES = [
  { name: '900x680', width: 900, height: 680 },
  { name: '760x560', width: 760, height: 560 },
];

export function findChromium() {
  const names = ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'];
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        /* keep looking */
      }
    }
  }
  throw new Error("no Chromium on PATH (bash scripts/install-deps.sh installs Debian's chromium)");
}

export async function launch() {
  return chromium.launch({ executablePath: findChromium(), headless: true });
}

const shotDir = path.join(repoRoot, 'build', 'wizard-screens');

export async function screenshot(page, name) {
  fs.mkdirSync(shotDir, { recursive: true });
  await page.screenshot({ path: path.join(shotDir, `${name}.png`) });
}
