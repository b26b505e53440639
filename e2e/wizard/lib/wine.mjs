// The Windows build under Wine as its users start it: a prefix of the suite's
// own whose Windows user is named by the suite, the stand-in msedge.exe
// installed where Edge lives, the program started as a double-click starts it
// (through the shell, with no console and no standard streams), and a desktop
// probe that answers message boxes and records settings-change broadcasts.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import crypto from 'node:crypto';
import { spawn, execFileSync } from 'node:child_process';
import { repoRoot } from './browser.mjs';
import { Home, walk } from './home.mjs';

const build = path.join(repoRoot, 'build', 'windows');
const exe = path.join(build, 'src', 'program', 'quelto-setup.exe');
const EDGE_DIR = 'Program Files (x86)/Microsoft/Edge/Application';
const APP_PATHS = 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe';
const EDGE_WIN = 'C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe';

// Why the Wine passes cannot run here, or null when they can.
export function wineMissing() {
  try {
    execFileSync('sh', ['-c', 'command -v wine && command -v x86_64-w64-mingw32-g++-posix'], {
      stdio: 'ignore',
    });
  } catch {
    return 'no Wine or mingw-w64 (bash scripts/install-deps.sh installs them)';
  }
  return null;
}

// Builds the Windows program and the two helpers unless they are up to date,
// one test file at a time (the Wine files run side by side).
export function buildWindows() {
  fs.mkdirSync(build, { recursive: true });
  const lock = path.join(build, '.wizard-build.lock');
  if (!fs.existsSync(path.join(build, 'build.ninja'))) {
    execFileSync('flock', [lock, 'cmake', '--preset', 'windows'], { cwd: repoRoot, stdio: 'ignore' });
  }
  execFileSync(
    'flock',
    [
      lock,
      'cmake',
      '--build',
      build,
      '-j',
      process.env.E2E_JOBS || '4',
      '--target',
      'quelto-setup',
      'stand_in_edge',
      'desktop_probe',
    ],
    { cwd: repoRoot, stdio: ['ignore', 'ignore', 'inherit'] },
  );
}

// What every Wine run of the suite has in its environment: a 64-bit prefix,
// no debug output, no .NET or Gecko installer prompts, UTF-8.
export const WINE_ENV = {
  WINEARCH: 'win64',
  WINEDEBUG: '-all',
  WINEDLLOVERRIDES: 'mscoree,mshtml=',
  LANG: 'C.UTF-8',
};

// Ends the wineserver of the prefix `env` names, if one runs.
export function stopWineserver(env) {
  try {
    execFileSync('wineserver', ['-k'], { env, stdio: 'ignore' });
  } catch {
    /* none running */
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, timeoutMs, check) {
  for (const end = Date.now() + timeoutMs; Date.now() < end; await sleep(50)) {
    const v = check();
    if (v) return v;
  }
  throw new Error(`${what}: not within ${timeoutMs} ms`);
}

export class WinePrefix extends Home {
  // name: the prefix's folder under build/windows; user: its Windows user,
  // so the profile is C:\users\<user>, the home that file(rel) and the
  // other file helpers name.
  constructor(name, user) {
    const dir = path.join(build, name);
    super(path.join(dir, 'drive_c', 'users', user));
    this.dir = dir;
    this.user = user;
    this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quelto-wine-wizard-'));
    this.profile = this.root;
    this.profileWin = `C:\\users\\${user}`;
    this.probeDir = path.join(this.scratch, 'probe');
    this.edgeDir = path.join(this.dir, 'drive_c', EDGE_DIR);
    const home = path.join(this.scratch, 'home');
    fs.mkdirSync(home);
    fs.mkdirSync(this.probeDir);
    this.env = {
      PATH: process.env.PATH,
      HOME: home,
      USER: user,
      LOGNAME: user,
      WINEPREFIX: this.dir,
      ...WINE_ENV,
    };
  }

  // Prepares the prefix (once per build folder) and its persistent
  // wineserver, installs the stand-in Edge and starts the probe.
  async start() {
    execFileSync('bash', ['-c', 'source scripts/wine-prefix.sh'], {
      cwd: repoRoot,
      env: { ...this.env, QUELTO_WINE_PREFIX: this.dir },
      stdio: 'ignore',
    });
    // A run that stopped half-way may have left either removed.
    this.installEdge();
    this.restoreDefaultBrowser();
    this.probe = spawn('wine', [path.join(build, 'desktop_probe.exe'), unixToWine(this.probeDir)], {
      env: this.env,
      stdio: 'ignore',
    });
    await until('desktop probe', 30000, () => fs.existsSync(path.join(this.probeDir, 'ready')));
  }

  async stop() {
    this.probe?.kill('SIGKILL');
    stopWineserver(this.env);
    fs.rmSync(this.scratch, { recursive: true, force: true });
  }

  wine(args, extraEnv = {}) {
    return execFileSync('wine', args, {
      env: { ...this.env, ...extraEnv },
      stdio: ['ignore', 'pipe', 'ignore'],
    }).toString('utf8');
  }

  // The stand-in Edge where Edge's installer puts it, and its App Paths key.
  installEdge() {
    fs.mkdirSync(this.edgeDir, { recursive: true });
    fs.copyFileSync(path.join(build, 'msedge.exe'), path.join(this.edgeDir, 'msedge.exe'));
    this.wine(['reg', 'add', APP_PATHS, '/ve', '/d', EDGE_WIN, '/f']);
  }

  removeEdge() {
    fs.rmSync(this.edgeDir, { recursive: true, force: true });
    try {
      this.wine(['reg', 'delete', APP_PATHS, '/f']);
    } catch {
      /* not there */
    }
  }

  // No default browser: web addresses have no program to open them.
  removeDefaultBrowser() {
    for (const scheme of ['http', 'https'])
      this.wine(['reg', 'delete', `HKCR\\${scheme}\\shell\\open\\command`, '/f']);
  }

  restoreDefaultBrowser() {
    for (const scheme of ['http', 'https']) {
      this.wine([
        'reg',
        'add',
        `HKCR\\${scheme}\\shell\\open\\command`,
        '/ve',
        '/d',
        '"C:\\windows\\system32\\winebrowser.exe" "%1"',
        '/f',
      ]);
    }
  }

  // One value under HKEY_CURRENT_USER\Environment as [type, data], or null.
  userVariable(name) {
    let out;
    try {
      out = this.wine(['reg', 'query', 'HKCU\\Environment', '/v', name]);
    } catch {
      return null;
    }
    const line = out.split(/\r?\n/).find((l) => l.trim().startsWith(`${name} `));
    if (!line) return null;
    const m = line.trim().match(/^\S+\s+(REG_\w+)\s+(.*)$/);
    return m ? [m[1], m[2]] : null;
  }

  // What a program started now sees of a variable (Wine, like a new
  // terminal on Windows, builds its environment from the registry).
  seenByNewProcess(name) {
    return this.wine(['cmd', '/c', `echo %${name}%`]).trim();
  }

  // The settings-change broadcasts received so far.
  broadcasts() {
    const f = path.join(this.probeDir, 'settings.txt');
    return fs.existsSync(f) ? fs.readFileSync(f, 'utf8').split('\n').filter(Boolean) : [];
  }

  // The message boxes answered so far ({title, text}); answer: 'ok' or
  // 'cancel' for those still to come.
  dialogs() {
    const f = path.join(this.probeDir, 'dialogs.jsonl');
    return fs.existsSync(f)
      ? fs
          .readFileSync(f, 'utf8')
          .split('\n')
          .filter(Boolean)
          .map((l) => JSON.parse(l))
      : [];
  }

  answerDialogs(answer) {
    fs.writeFileSync(path.join(this.probeDir, 'answer.txt'), answer);
  }

  winPath(rel) {
    return `${this.profileWin}\\${rel.replaceAll('/', '\\')}`;
  }

  // Every file of the profile outside .quelto-setup, by relative path, with
  // the SHA-256 of its bytes.
  snapshot() {
    const out = {};
    for (const { rel, full, entry } of walk(this.profile, (r) => r === '.quelto-setup')) {
      if (entry.isFile()) out[rel] = crypto.createHash('sha256').update(fs.readFileSync(full)).digest('hex');
    }
    return out;
  }

  // Removes what earlier passes left: the clients' files, the program's
  // folder and Antigravity's two variables.
  clean() {
    for (const rel of [
      '.codex',
      '.claude',
      '.claude.json',
      '.gemini',
      '.pi',
      '.quelto-setup',
      'AppData/Roaming/npm',
    ]) {
      fs.rmSync(this.file(rel), { recursive: true, force: true });
    }
    const local = this.file('AppData/Local');
    for (const e of fs.existsSync(local) ? fs.readdirSync(local) : []) {
      if (e.startsWith('Claude')) fs.rmSync(path.join(local, e), { recursive: true, force: true });
    }
    for (const name of ['AGY_LLM_GATEWAY_URL', 'AGY_LLM_GATEWAY_API_KEY']) {
      try {
        this.wine(['reg', 'delete', 'HKCU\\Environment', '/v', name, '/f']);
      } catch {
        /* not set */
      }
    }
  }

  // The stand-in Edge processes of this prefix still running.
  edgeProcesses() {
    const found = [];
    for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
      try {
        const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
        const env = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
        if (/msedge\.exe/i.test(cmd) && env.includes(`WINEPREFIX=${this.dir}`)) found.push(Number(pid));
      } catch {
        /* gone or not ours */
      }
    }
    return found;
  }

  // Starts quelto-setup.exe with no options through the shell, as Explorer
  // does on a double-click: no console, no standard streams. `exited`
  // resolves with the exit code once the program has ended.
  doubleClick(extraEnv = {}) {
    fs.rmSync(path.join(this.edgeDir, 'handoff.json'), { force: true });
    const child = spawn('wine', ['start', '/wait', '/unix', exe], {
      env: { ...this.env, QUELTO_SETUP_UPDATE_URL: '', ...extraEnv },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (d) => {
      output += d;
    });
    child.stderr.on('data', (d) => {
      output += d;
    });
    const exited = new Promise((r) => child.once('exit', (code) => r(code)));
    return { child, exited, output: () => output };
  }

  // Runs the program with no options straight from a terminal: its standard
  // error is a pipe here. Resolves with the exit code and what it printed.
  fromTerminal(extraEnv = {}) {
    return new Promise((resolve) => {
      const child = spawn('wine', [exe], {
        env: { ...this.env, QUELTO_SETUP_UPDATE_URL: '', ...extraEnv },
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      let stdout = '',
        stderr = '';
      child.stdout.on('data', (d) => {
        stdout += d;
      });
      child.stderr.on('data', (d) => {
        stderr += d;
      });
      child.once('exit', (code) => resolve({ code, stdout, stderr }));
    });
  }

  // What the stand-in Edge was started with: its arguments, what it was asked
  // to open, and the page address that leads to (the address itself, or the
  // one a launch file sends the browser on to).
  async edgeLaunch(timeoutMs = 60000) {
    const f = path.join(this.edgeDir, 'handoff.json');
    await until('the stand-in Edge started', timeoutMs, () => fs.existsSync(f));
    const h = JSON.parse(fs.readFileSync(f, 'utf8'));
    const url = h.file ? (h.content.match(/http:\/\/127\.0\.0\.1:\d+\/[^"'<>\s]*/) || [])[0] : h.open;
    if (!url) throw new Error(`no page address in what Edge was asked to open: ${JSON.stringify(h)}`);
    return { ...h, url };
  }
}

// A Linux path as Wine's drive Z: names it.
export function unixToWine(p) {
  return `Z:${p.replaceAll('/', '\\')}`;
}

// Written client files as the golden files hold them: the relay's port, the
// one thing that differs between runs, replaced.
export function normalise(bytes) {
  return bytes.toString('utf8').replace(/127\.0\.0\.1:\d+/g, '127.0.0.1:PORT');
}

// Compares the files a pass changed or added (relative to `before`) with the
// golden folder e2e/wizard/golden-wine/<name>, byte for byte after
// normalise(); E2E_UPDATE=1 rewrites the folder from the run.
export function checkGolden(prefix, before, name) {
  const dir = path.join(repoRoot, 'e2e', 'wizard', 'golden-wine', name);
  const now = prefix.snapshot();
  const changed = Object.keys(now)
    .filter((k) => now[k] !== before[k])
    .sort();
  if (process.env.E2E_UPDATE) {
    fs.rmSync(dir, { recursive: true, force: true });
    for (const rel of changed) {
      fs.mkdirSync(path.dirname(path.join(dir, rel)), { recursive: true });
      fs.writeFileSync(path.join(dir, rel), normalise(fs.readFileSync(prefix.file(rel))));
    }
  }
  const golden = fs.existsSync(dir) ? Array.from(walk(dir), (f) => f.rel) : [];
  return {
    changed,
    golden: golden.sort(),
    mismatches: changed.filter(
      (rel) =>
        golden.includes(rel) &&
        normalise(fs.readFileSync(prefix.file(rel))) !== fs.readFileSync(path.join(dir, rel), 'utf8'),
    ),
  };
}
