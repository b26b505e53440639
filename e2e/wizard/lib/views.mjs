// Views as the program sends them to the page, for the mock-driven suite.
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot } from './browser.mjs';

export const KEY = 'sk-demo-0123456789abcdef';
export const MASKED = 'sk-dem******cdef';

// The program's records of every client, as Init sends them (written and
// checked by the App suite's test ClientViews.TheJSONThePageTestsRead).
export const CLIENTS = JSON.parse(
  fs.readFileSync(path.join(repoRoot, 'src', 'app', 'testdata', 'client_views.json'), 'utf8'),
);
const HELP_URLS = {
  geminiHelpURL: 'https://quelto.com/models/gemini',
  antigravityHelpURL: 'https://quelto.com/models/antigravity',
};
const nameOf = (id) => (CLIENTS.find((c) => c.id === id) || {}).name;

// init({ geminiHelpURL }) stands for a program whose usage page is another:
// the records that link the default page link that one.
export function init(over = {}) {
  const { geminiHelpURL, antigravityHelpURL, ...rest } = over;
  const moved = {
    ...HELP_URLS,
    ...(geminiHelpURL && { geminiHelpURL }),
    ...(antigravityHelpURL && { antigravityHelpURL }),
  };
  const clients = CLIENTS.map((c) => {
    const key = Object.keys(HELP_URLS).find((k) => HELP_URLS[k] === c.helpURL);
    return key ? { ...c, helpURL: moved[key] } : c;
  });
  return {
    version: '0.1.7',
    keysPageURL: 'https://quelto.com/keys',
    clipboardKey: '',
    hasBackup: false,
    homeError: '',
    update: { available: false, latest: '', download_url: '', notes: '' },
    userEnv: true,
    clients,
    ...rest,
  };
}

export function line(key, over = {}) {
  const names = { default: '默认线路', cn: '国内专线' };
  return {
    key,
    name: names[key],
    url: `https://${key === 'cn' ? 'cn' : 'api'}.quelto.com/v1`,
    available: true,
    denied: false,
    pricing: '按分组倍率计费，不加价',
    plus: false,
    tip: '',
    latency: '0.2 秒',
    ...over,
  };
}

const cnPlus = {
  pricing: '倍率：按 token 计费 +0.05，按次计费（生图等）+0.05',
  plus: true,
  latency: '0.1 秒',
};

export function identity(platform, clients, over = {}) {
  const groups = { openai: 'GPT 分组', anthropic: 'Claude 分组', gemini: 'Gemini 分组' };
  const group = groups[platform] || '';
  return {
    ok: true,
    error: '',
    lines: [line('default'), line('cn', cnPlus)],
    selectedLine: 'default',
    lineChoice: true,
    lineNote: '',
    platform,
    modelCount: 2,
    balance: '剩余 $12.50',
    clients: clients.map((id) => ({ id, name: nameOf(id) })),
    group,
    groupText: clients.length ? `${group} → ${clients.map(nameOf).join(' / ')}` : '暂不支持一键配置',
    unsupportedReason: '',
    warnings: [],
    probes: [],
    geminiModels: null,
    geminiDefault: '',
    ...over,
  };
}

export const openai = () => identity('openai', ['codex']);
export const anthropic = () => identity('anthropic', ['claude', 'desktop']);
export const gemini = (over) =>
  identity('gemini', ['codex', 'gemini', 'antigravity', 'pi'], {
    modelCount: 5,
    geminiModels: ['gemini-2.5-flash', 'gemini-3-pro-preview', 'gemini-2.5-pro'],
    geminiDefault: 'gemini-3-pro-preview',
    ...over,
  });
export const unsupported = () =>
  identity('', [], {
    clients: null,
    group: '',
    unsupportedReason: '这个 Key 所在的分组暂时不能一键配置',
    lines: [line('default')],
    lineChoice: false,
  });

export function client(id, installed, over = {}) {
  return {
    id,
    name: id,
    installed,
    config_dir: `/home/u/.${id}`,
    has_config: false,
    install_url: installed ? '' : `https://example.invalid/${id}`,
    install_tip: installed ? '' : `用 npm 安装 ${id}`,
    ...over,
  };
}

// Detection answer for the given installed clients (codex, claude, desktop,
// and for gemini keys the three more).
export function detection(installed, geminiKey = false) {
  const ids = ['codex', 'claude', 'desktop', ...(geminiKey ? ['gemini', 'antigravity', 'pi'] : [])];
  return ids.map((id) => client(id, installed.includes(id)));
}

export function change(client, path, over = {}) {
  return { path, label: `${client} 配置`, client, mode: 'create', modeText: '新建', notes: null, ...over };
}

export function prepared(changes, over = {}) {
  return {
    ok: true,
    error: '',
    changes,
    backupRoot: '/home/u/.quelto-setup/backups',
    model: '',
    envConflicts: null,
    envWarning: '',
    codexVersionWarning: '',
    codexUpgradeCommand: '',
    codexDesktopUpgradeHint: '',
    codexStoreURL: '',
    ...over,
  };
}

export function applied(paths) {
  return {
    ok: true,
    error: '',
    backupDir: '/home/u/.quelto-setup/backups/20250301-140509',
    written: paths,
    runningApps: null,
  };
}

// The paths Apply writes for a prepared view: those not unchanged or skipped.
export function writtenPaths(view) {
  return ((view && view.changes) || [])
    .filter((c) => c.mode !== 'unchanged' && c.mode !== 'skip')
    .map((c) => c.path);
}

export function restored(more) {
  return {
    ok: true,
    error: '',
    when: '2025-03-01 14:05:09',
    restored: ['/home/u/.codex/config.toml'],
    removed: null,
    more,
    runningApps: null,
    keptEdits: null,
  };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
