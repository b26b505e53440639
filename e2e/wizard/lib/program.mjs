// The real quelto-setup in window mode with QUELTO_SETUP_BROWSER=none, in a
// throwaway home, against the fake relay; fake clipboard and browser-opening
// tools (and any fake clients) on a PATH of its own.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn, execFileSync } from 'node:child_process';
import readline from 'node:readline';
import { repoRoot } from './browser.mjs';
import { Home, walk } from './home.mjs';
import { WINE_ENV, stopWineserver } from './wine.mjs';

// E2E_PRESET names the build to run (default the plain debug build);
// QUELTO_SETUP_PROGRAM and FAKE_RELAY name single programs (the benchmark's).
const preset = process.env.E2E_PRESET || 'linux-debug';
const build = path.join(repoRoot, 'build', preset);
export const programPath =
  process.env.QUELTO_SETUP_PROGRAM || path.join(build, 'src', 'program', 'quelto-setup');
const relayPath = process.env.FAKE_RELAY || path.join(build, 'fake_relay');

// Builds what the suite runs unless it is up to date.
export function buildProgram() {
  if (!fs.existsSync(path.join(build, 'build.ninja'))) {
    execFileSync('cmake', ['--preset', preset], { cwd: repoRoot, stdio: 'ignore' });
  }
  execFileSync(
    'cmake',
    ['--build', build, '-j', process.env.E2E_JOBS || '4', '--target', 'quelto-setup', 'fake_relay'],
    { cwd: repoRoot, stdio: ['ignore', 'ignore', 'inherit'] },
  );
}

function firstLines(stream, count, timeoutMs, what) {
  return new Promise((resolve, reject) => {
    const lines = [];
    const rl = readline.createInterface({ input: stream });
    const timer = setTimeout(() => {
      rl.close();
      reject(new Error(`${what}: no output within ${timeoutMs} ms`));
    }, timeoutMs);
    rl.on('line', (line) => {
      lines.push(line);
      if (lines.length === count) {
        clearTimeout(timer);
        rl.close();
        resolve(lines);
      }
    });
    rl.on('close', () => {
      clearTimeout(timer);
      if (lines.length < count) reject(new Error(`${what} ended: ${lines.join('\n')}`));
    });
  });
}

async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const done = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  const t = setTimeout(() => child.kill('SIGKILL'), 3000);
  await done;
  clearTimeout(t);
}

// The fake relay of e2e/scenarios/<name>.json; env holds the two base URLs.
export async function startRelay(scenario) {
  const child = spawn(relayPath, [path.join(repoRoot, 'e2e', 'scenarios', `${scenario}.json`)], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = await firstLines(child.stdout, 2, 5000, 'fake_relay');
  const env = Object.fromEntries(lines.map((l) => l.split(/=(.*)/s).slice(0, 2)));
  return { env, stop: () => stopChild(child) };
}

export class Sandbox extends Home {
  // A throwaway home and a PATH folder holding fake xclip (clipboard in a
  // file) and xdg-open (opened URLs appended to a file).
  constructor() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quelto-wizard-'));
    super(path.join(dir, 'home'));
    this.dir = dir;
    this.home = this.root;
    this.bin = path.join(this.dir, 'bin');
    this.clipboard = path.join(this.dir, 'clipboard.txt');
    this.opened = path.join(this.dir, 'opened.txt');
    fs.mkdirSync(this.home);
    fs.mkdirSync(this.bin);
    this.script(
      'xclip',
      `case " $* " in *" -o "*) [ -f '${this.clipboard}' ] && exec /bin/cat '${this.clipboard}'; exit 0;; esac\nexec /bin/cat > '${this.clipboard}'`,
    );
    this.script('xdg-open', `printf '%s\\n' "$1" >> '${this.opened}'`);
  }

  script(name, body) {
    const file = path.join(this.bin, name);
    fs.writeFileSync(file, `#!/bin/sh\n${body}\n`, { mode: 0o755 });
    return file;
  }

  // A fake client program that answers --version.
  client(name, version) {
    return this.script(name, `[ "$1" = --version ] && echo '${version}'\nexit 0`);
  }

  readClipboard() {
    return fs.existsSync(this.clipboard) ? fs.readFileSync(this.clipboard, 'utf8') : '';
  }
  setClipboard(text) {
    fs.writeFileSync(this.clipboard, text);
  }
  openedURLs() {
    return fs.existsSync(this.opened) ? fs.readFileSync(this.opened, 'utf8').split('\n').filter(Boolean) : [];
  }

  // Every file under the home (relative paths, sorted) with its content; a
  // link as "-> " and its target.
  snapshot() {
    const out = {};
    for (const { rel, full, entry } of walk(this.home)) {
      out[rel] = entry.isSymbolicLink() ? `-> ${fs.readlinkSync(full)}` : fs.readFileSync(full, 'utf8');
    }
    return out;
  }

  link(rel, target) {
    fs.mkdirSync(path.dirname(this.file(rel)), { recursive: true });
    fs.symlinkSync(target, this.file(rel));
  }

  remove() {
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

function programEnv(sandbox, relayEnv, extraEnv) {
  return {
    HOME: sandbox.home,
    PATH: sandbox.bin,
    LANG: 'C.UTF-8',
    no_proxy: '127.0.0.1,localhost',
    NO_PROXY: '127.0.0.1,localhost',
    ...relayEnv,
    ...extraEnv,
  };
}

// Starts the program in window mode; resolves with the page's URL (token in
// the fragment) once printed.
export async function startProgram(sandbox, relayEnv, extraEnv = {}) {
  const env = programEnv(sandbox, relayEnv, { QUELTO_SETUP_BROWSER: 'none', ...extraEnv });
  const started = process.hrtime.bigint();
  const child = spawn(programPath, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => {
    stderr += d;
  });
  const [url] = await firstLines(child.stdout, 1, 10000, 'quelto-setup');
  if (!/^http:\/\/127\.0\.0\.1:\d+\/#\S+$/.test(url)) throw new Error(`unexpected first line: ${url}`);
  return { url, child, started, stderr: () => stderr, stop: () => stopChild(child) };
}

// Starts the program as a user would, without QUELTO_SETUP_BROWSER: it finds
// the fake "chromium" on PATH, which records its arguments and stays up
// until ended. Resolves once the arguments are recorded.
export async function startWithFakeBrowser(sandbox, relayEnv) {
  const argsFile = path.join(sandbox.dir, 'browser-args.txt');
  const pidFile = path.join(sandbox.dir, 'browser-pid.txt');
  sandbox.script(
    'chromium',
    // The pid first, each file whole by a rename: the arguments file is
    // what the test waits for.
    `echo $$ > '${pidFile}.tmp' && /bin/mv '${pidFile}.tmp' '${pidFile}'\n` +
      `printf '%s\\n' "$@" > '${argsFile}.tmp' && /bin/mv '${argsFile}.tmp' '${argsFile}'\nexec /bin/sleep 60`,
  );
  const child = spawn(programPath, [], {
    env: programEnv(sandbox, relayEnv, {}),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  child.stdout.on('data', (d) => {
    stdout += d;
  });
  const exited = new Promise((r) => child.once('exit', (code) => r(code)));
  for (let i = 0; i < 200 && !fs.existsSync(argsFile); i++) await new Promise((r) => setTimeout(r, 25));
  const args = fs.readFileSync(argsFile, 'utf8').split('\n').filter(Boolean);
  const browserPid = Number(fs.readFileSync(pidFile, 'utf8'));
  return { args, browserPid, child, exited, stdout: () => stdout, stop: () => stopChild(child) };
}

// The Windows build under Wine, in the test prefix that the Windows suite
// prepares (scripts/wine-prefix.sh); null when that build or prefix is missing.
export function wineSetup() {
  const exe = path.join(repoRoot, 'build', 'windows', 'src', 'program', 'quelto-setup.exe');
  const prefix = path.join(repoRoot, 'build', 'windows', 'wineprefix');
  if (!fs.existsSync(exe) || !fs.existsSync(path.join(prefix, '.quelto-ready'))) return null;
  return { exe, prefix };
}

export async function startWineProgram(wine, relayEnv) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quelto-wine-home-'));
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    WINEPREFIX: wine.prefix,
    ...WINE_ENV,
    QUELTO_SETUP_BROWSER: 'none',
    ...relayEnv,
  };
  const child = spawn('wine', [wine.exe], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const [url] = await firstLines(child.stdout, 1, 60000, 'quelto-setup.exe under Wine');
  return {
    url: url.trim(),
    async stop() {
      await stopChild(child);
      stopWineserver(env);
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}
