// The stand-in bridge's handlers of a whole OpenAI pass and the walk to each
// step, shared by the suites that drive the page on its own.
import { openMock } from './mock.mjs';
import * as v from './views.mjs';

// Handlers of a whole OpenAI pass; a test replaces what it needs.
export function handlers(over = {}) {
  return {
    Init: () => v.init(),
    ReadClipboardKey: () => '',
    OpenURL: () => null,
    CopyText: () => null,
    CopyDiagnostics: () => null,
    Identify: () => v.openai(),
    DetectClients: () => v.detection(['codex']),
    Prepare: () =>
      v.prepared([v.change('codex', '/home/u/.codex/config.toml', { mode: 'merge', modeText: '合并修改' })]),
    RunningApps: () => [],
    Restore: () => v.restored(false),
    ...over,
  };
}

// Like the program: Apply (unless the test gives one) writes every writing
// change of the last Prepare, and HasBackup follows what the handlers
// answered: Init's hasBackup, then a write that wrote something, then a
// successful restore's "more" (one that failed is offered again).
function withBackupState(h) {
  let has = false;
  let plan = null;
  if (!h.Apply) h.Apply = () => v.applied(v.writtenPaths(plan));
  function wrap(name, after) {
    const fn = h[name];
    h[name] = async (...args) => {
      const r = await fn(...args);
      after(r);
      return r;
    };
  }
  wrap('Prepare', (r) => {
    plan = r;
  });
  wrap('Init', (r) => {
    has = !!(r && r.hasBackup);
  });
  wrap('Apply', (r) => {
    if (r && r.ok && (r.written || []).length) has = true;
  });
  wrap('Restore', (r) => {
    if (r && r.ok) has = !!r.more;
  });
  if (!h.HasBackup) h.HasBackup = () => has;
  return h;
}

// A page on step 1 over handlers() with `over` in place.
export async function openWizard(browser, over, size) {
  return openMock(browser, withBackupState(handlers(over)), size);
}

// A handler whose answer waits for release(view): for what the page shows
// while a call is still running.
export function heldBack() {
  let release;
  const answer = new Promise((r) => {
    release = r;
  });
  return { handler: () => answer, release: (view) => release(view) };
}

export const bodyText = (page) => page.locator('body').innerText();
export const button = (page, name) => page.getByRole('button', { name, exact: true });

export async function toStep2(m, key = v.KEY) {
  await m.page.locator('#key').fill(key);
  await button(m.page, '下一步').click();
  await m.page.getByRole('heading', { name: /第 2 步：识别(成功|结果)?$/ }).waitFor();
  await m.page.locator('.busy').waitFor({ state: 'detached' });
}

export async function toStep3(m, key) {
  await toStep2(m, key);
  await button(m.page, '下一步').click();
  await m.page.locator('.panel h1', { hasText: '第 3 步' }).waitFor();
  await m.page.locator('.busy').waitFor({ state: 'detached' });
}

export async function toStep4(m, key) {
  await toStep3(m, key);
  await button(m.page, '下一步').click();
  await m.page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
}

export async function toStep5(m, key) {
  await toStep4(m, key);
  await button(m.page, '备份并写入').click();
  await m.page.getByRole('heading', { name: '配置完成' }).waitFor();
}
