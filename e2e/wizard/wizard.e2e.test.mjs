// The real program in window mode, end to end in Chromium: the page served
// and bound by the program's own host, App answering against the fake relay,
// files written into a throwaway home.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { launch, screenshot, SIZES } from './lib/browser.mjs';
import {
  buildProgram,
  startRelay,
  startProgram,
  startWithFakeBrowser,
  startWineProgram,
  wineSetup,
  Sandbox,
} from './lib/program.mjs';

const KEY = 'sk-demo-0123456789abcdef';
const MASKED = 'sk-dem******cdef';

let browser;
const relays = new Map();
before(async () => {
  buildProgram();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  for (const r of relays.values()) await r.stop();
});

async function relay(scenario) {
  if (!relays.has(scenario)) relays.set(scenario, await startRelay(scenario));
  return relays.get(scenario).env;
}

// One program with its sandbox and a browser page on its URL. Every request
// the page makes is recorded, to check that the key is never in a URL.
async function session(scenario, { size = SIZES[0], env = {}, setup } = {}) {
  const box = new Sandbox();
  if (setup) setup(box);
  const program = await startProgram(box, await relay(scenario), env);
  const context = await browser.newContext({
    viewport: { width: size.width, height: size.height },
    locale: 'zh-CN',
  });
  const page = await context.newPage();
  const requests = [];
  const pageErrors = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('pageerror', (e) => pageErrors.push(e));
  await page.goto(program.url);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'key');
  await page.locator('.version').waitFor();
  const s = {
    box,
    program,
    context,
    page,
    requests,
    pageErrors,
    async close() {
      await context.close();
      await program.stop();
      box.remove();
    },
    // The key never shows as page text, in the address bar or in a request URL.
    async assertKeyHidden() {
      assert.ok(!(await page.locator('body').innerText()).includes(KEY), 'key in page text');
      assert.ok(!page.url().includes(KEY), 'key in the address bar');
      assert.deepEqual(
        requests.filter((u) => u.includes(KEY)),
        [],
        'key in a request URL',
      );
    },
  };
  return s;
}

const button = (page, name) => page.getByRole('button', { name, exact: true });

async function identify(page, key = KEY) {
  await page.locator('#key').fill(key);
  await page.locator('#key').press('Enter');
  await page.locator('.panel h1', { hasText: '第 2 步' }).waitFor();
  await page.locator('.busy').waitFor({ state: 'detached', timeout: 15000 });
}

async function next(page, heading) {
  await button(page, '下一步').click();
  await page.locator('.panel h1', { hasText: heading }).waitFor();
  await page.locator('.busy').waitFor({ state: 'detached', timeout: 15000 });
}

// Identifies the key and takes the clients step as it comes, up to the plan.
async function toPlan(page, key = KEY) {
  await identify(page, key);
  await next(page, '第 3 步');
  await next(page, '第 4 步');
}

async function write(page) {
  await button(page, '备份并写入').click();
  await page.getByRole('heading', { name: '配置完成' }).waitFor({ timeout: 15000 });
}

const shots = (size) => (page, name) => screenshot(page, `real-${size.name}-${name}`);

describe('window mode end to end', () => {
  test('an OpenAI key: one client, the replaced login noted, files written, the key never shown', async () => {
    const s = await session('openai', {
      setup: (box) =>
        box.write(
          '.codex/auth.json',
          '{\n  "auth_mode": "chatgpt",\n  "tokens": { "id_token": "eyJ.old.login" }\n}\n',
        ),
    });
    const { page, box } = s;
    try {
      assert.equal(await page.title(), 'quelto 配置助手');
      const token = new URL(s.program.url).hash.slice(1);
      assert.ok(!page.url().includes(token), `token left in the address bar: ${page.url()}`);
      await identify(page, `  ${KEY} `);
      await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
      const step2 = await page.locator('.panel').innerText();
      for (const t of [
        'GPT 分组 → Codex',
        '剩余 $12.50',
        '可用模型',
        '这个 Key 是 GPT 分组，将为你配置 Codex。',
        '选择线路',
        '默认线路',
        '国内专线',
      ]) {
        assert.ok(step2.includes(t), t);
      }
      assert.equal(await page.locator('.facts code').textContent(), '  sk-d******def ', 'masked as typed');
      await next(page, '第 3 步：将为你配置 Codex');
      await next(page, '第 4 步');
      await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
      const step4 = await page.locator('.panel').innerText();
      assert.ok(step4.includes(path.join(box.home, '.codex', 'config.toml')));
      assert.ok(step4.includes('原来的 ChatGPT 账号登录状态会被替换'));
      // What each change will write, from the program itself, the key masked.
      for (const el of await page.locator('[data-act="diff"]').all()) await el.click();
      await page.locator('.diff-box pre').first().waitFor();
      await page.waitForFunction(() => !document.querySelector('.diff-box[aria-busy]'));
      const shown = await page.locator('.panel').innerText();
      assert.ok(shown.includes(relays.get('openai').env.QUELTO_SETUP_DEFAULT_BASE_URL), 'the new base URL');
      assert.ok(shown.includes('"auth_mode": "chatgpt"'), 'the replaced login, as it was');
      assert.ok(!shown.includes('eyJ.old.login'), 'its token masked');
      assert.ok(shown.includes(MASKED), 'the key, masked');
      await screenshot(page, 'real-900x680-4-diff');
      await write(page);
      const finish = await page.locator('.panel').innerText();
      assert.match(finish, /已写入 \d+ 项配置（原配置已备份）。/);
      assert.ok(finish.includes('Codex（桌面应用和命令行）'));
      assert.ok(finish.includes('ChatGPT 登录已经换成 quelto 的 Key'));
      assert.ok(
        box.read('.codex/config.toml').includes(relays.get('openai').env.QUELTO_SETUP_DEFAULT_BASE_URL),
      );
      assert.ok(box.read('.codex/auth.json').includes(KEY), 'the key reaches the client file');
      assert.ok(fs.readdirSync(box.file('.quelto-setup/backups')).length === 1);
      await s.assertKeyHidden();
      assert.deepEqual(s.pageErrors, []);
      const origin = new URL(s.program.url).origin;
      assert.deepEqual(
        s.requests.filter((u) => !u.startsWith(`${origin}/`)),
        [],
        'nothing loaded from elsewhere',
      );
    } finally {
      await s.close();
    }
  });

  test('an Anthropic key: both clients, Claude Code pre-selected because it is installed', async () => {
    const s = await session('anthropic-both', {
      setup: (box) => box.client('claude', '2.0.14 (Claude Code)'),
    });
    const { page, box } = s;
    try {
      await identify(page);
      assert.ok(
        (await page.locator('.panel').innerText()).includes('Claude 分组 → Claude Code / Claude 桌面版'),
      );
      await next(page, '第 3 步：选择要配置的客户端');
      assert.ok((await page.locator('.panel').innerText()).includes('选一个或两个都选'));
      assert.equal(await page.getByLabel('Claude Code').isChecked(), true);
      assert.equal(await page.getByLabel('Claude 桌面版').isChecked(), false);
      assert.ok(
        (await page.locator('.client-card', { hasText: 'Claude Code' }).innerText()).includes(
          '已安装 2.0.14',
        ),
      );
      await page.getByLabel('Claude 桌面版').check();
      await next(page, '第 4 步：确认要修改的文件');
      await write(page);
      assert.ok(box.read('.claude/settings.json').includes(KEY));
      const finish = await page.locator('.panel').innerText();
      assert.ok(finish.includes('Claude Code、Claude 桌面版'));
      assert.ok(finish.includes('桌面版要连右下角托盘图标一起退出'));
      await s.assertKeyHidden();
    } finally {
      await s.close();
    }
  });

  test('a Gemini key: the model drop-down, the card notes, Codex not pre-selected, the env conflict', async () => {
    const s = await session('gemini', {
      env: { GEMINI_API_KEY: 'sk-other-conflicting-value' },
      setup: (box) => box.client('codex', 'codex-cli 0.130.0'),
    });
    const { page, box } = s;
    try {
      await identify(page);
      await next(page, '第 3 步：选择要配置的客户端');
      const checked = await page
        .locator('[data-pick]:checked')
        .evaluateAll((els) => els.map((e) => e.dataset.pick));
      // No user variables on Linux: Antigravity is not ticked, and its card says why.
      assert.deepEqual(checked, ['gemini']);
      assert.ok(
        (await page.locator('.client-card', { hasText: 'Antigravity' }).innerText()).includes(
          '这台电脑上不能写入用户环境变量',
        ),
      );
      const options = await page.locator('#model option').allInnerTexts();
      assert.ok(
        options.some((o) => o.endsWith('（推荐）')),
        options.join(','),
      );
      assert.ok(
        (await page.locator('.client-card', { hasText: 'Codex' }).first().innerText()).includes('恢复原配置'),
      );
      // Antigravity cannot be written on Linux (no user variables); Gemini CLI alone.
      await page.getByLabel('Antigravity (agy)').uncheck();
      await page.locator('#model').selectOption('gemini-2.5-pro');
      await next(page, '第 4 步：确认要修改的文件');
      const step4 = await page.locator('.panel').innerText();
      assert.ok(step4.includes('GEMINI_API_KEY'), 'env conflict warning');
      assert.ok(!step4.includes('sk-other-conflicting-value'));
      await write(page);
      assert.ok(box.read('.gemini/.env').includes('GEMINI_MODEL=gemini-2.5-pro'));
      assert.ok((await page.locator('.panel').innerText()).includes('Trust folder'));
      await s.assertKeyHidden();
    } finally {
      await s.close();
    }
  });

  test('a read-only pi settings.json: the finish page names it with its reason and does not claim "配置完成"', async () => {
    const s = await session('gemini', {
      setup: (box) => {
        box.write('.pi/agent/settings.json', '{\n  "theme": "dark"\n}\n');
        fs.chmodSync(box.file('.pi/agent/settings.json'), 0o444);
      },
    });
    const { page, box } = s;
    try {
      await identify(page);
      await next(page, '第 3 步：选择要配置的客户端');
      await page.getByLabel('Gemini CLI').check();
      await page.getByLabel('pi', { exact: true }).check();
      await next(page, '第 4 步：确认要修改的文件');
      await button(page, '备份并写入').click();
      await page.getByRole('heading', { name: '部分配置完成' }).waitFor({ timeout: 15000 });
      const missed = await page.locator('.missed li').allInnerTexts();
      assert.equal(missed.length, 1, missed.join('\n'));
      assert.ok(missed[0].includes(path.join(box.home, '.pi', 'agent', 'settings.json')), missed[0]);
      assert.ok(missed[0].includes('文件是只读的'), missed[0]);
      assert.equal(box.read('.pi/agent/settings.json'), '{\n  "theme": "dark"\n}\n');
      const finish = await page.locator('.panel').innerText();
      assert.ok(!finish.includes('agy'), 'Antigravity was not written: never asked to reopen it');
      await shots(SIZES[0])(page, '5-finish-read-only');
      await s.assertKeyHidden();
    } finally {
      await s.close();
    }
  });

  test("a write that fails shows the view's error and changes nothing on disk", async () => {
    // pi's folder is a link to nowhere: planning finds no pi files, and
    // writing them fails after Gemini CLI's files were written.
    const s = await session('gemini', {
      setup: (box) => {
        box.write('.gemini/.env', '# mine\nGEMINI_MODEL=old\n');
        box.link('.pi', 'missing/pi');
      },
    });
    const { page, box } = s;
    try {
      await identify(page);
      await next(page, '第 3 步：选择要配置的客户端');
      await page.getByLabel('Antigravity (agy)').uncheck();
      await page.getByLabel('Gemini CLI').check();
      await page.getByLabel('pi', { exact: true }).check();
      const before = box.snapshot();
      await next(page, '第 4 步：确认要修改的文件');
      await button(page, '备份并写入').click();
      await page.locator('.alert.error', { hasText: /失败/ }).waitFor({ timeout: 15000 });
      assert.equal(await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).count(), 1);
      const after = box.snapshot();
      for (const k of Object.keys(after)) if (k.startsWith('.quelto-setup/')) delete after[k];
      assert.deepEqual(after, before);
      await s.assertKeyHidden();
    } finally {
      await s.close();
    }
  });

  test('the clipboard key fills the field at start and on "从剪贴板粘贴"; the help link opens in the browser', async () => {
    const s = await session('openai', { setup: (box) => box.setClipboard(`Bearer ${KEY}\n`) });
    const { page, box } = s;
    try {
      assert.equal(await page.locator('#key').inputValue(), KEY);
      await page.locator('#key').fill('');
      box.setClipboard('no key here');
      await button(page, '从剪贴板粘贴').click();
      await page.locator('.toast', { hasText: '剪贴板里没有找到 Key，请到网站复制后再点' }).waitFor();
      box.setClipboard(KEY);
      await button(page, '从剪贴板粘贴').click();
      await page.waitForFunction((k) => document.getElementById('key').value === k, KEY);
      await button(page, '打开 quelto 密钥页面').click();
      for (let i = 0; i < 40 && !box.openedURLs().length; i++) await page.waitForTimeout(50);
      assert.deepEqual(box.openedURLs(), ['https://quelto.com/keys']);
    } finally {
      await s.close();
    }
  });

  test('a group that supports nothing: the reason, and diagnostics copied with the key masked', async () => {
    const s = await session('unsupported');
    const { page, box } = s;
    try {
      await identify(page);
      await page.getByRole('heading', { name: '第 2 步：识别结果' }).waitFor();
      assert.ok((await page.locator('.panel').innerText()).includes('暂不支持一键配置'));
      await page.locator('.alert.error').waitFor();
      await page.locator('.panel').getByRole('button', { name: '复制诊断信息' }).click();
      await page.locator('.toast', { hasText: '诊断信息已复制，发给客服即可（Key 已打码）' }).waitFor();
      const clip = box.readClipboard();
      assert.ok(clip.startsWith('quelto 配置助手诊断信息'), clip.slice(0, 80));
      assert.ok(clip.includes(`Key：${MASKED}`));
      assert.ok(!clip.includes(KEY));
      await s.assertKeyHidden();
    } finally {
      await s.close();
    }
  });

  test('a down line has a disabled card; a denied line has none', async () => {
    const s = await session('default-down');
    try {
      await identify(s.page);
      const down = s.page.locator('.line-card', { hasText: '默认线路' });
      assert.ok((await down.innerText()).includes('这台电脑现在连不上，暂时不能选'));
      assert.ok(await down.locator('input').isDisabled());
      assert.ok(await s.page.locator('.line-card', { hasText: '国内专线' }).locator('input').isChecked());
      await s.page.locator('[data-act="to-clients"]:not([disabled])').waitFor();
    } finally {
      await s.close();
    }
    const d = await session('cn-only');
    try {
      await identify(d.page);
      await d.page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
      assert.equal(await d.page.locator('.line-card', { hasText: '默认线路' }).count(), 0);
      assert.ok((await d.page.locator('.panel').innerText()).includes('国内专线'));
    } finally {
      await d.close();
    }
  });

  test('Claude Desktop running: the warning, then "我已退出，继续" checks again and writes', async () => {
    const s = await session('anthropic-both');
    const { page, box } = s;
    // A program named like Claude Desktop's, outside every Claude Code folder.
    const fake = path.join(box.dir, 'apps', 'Claude', 'claude');
    fs.mkdirSync(path.dirname(fake), { recursive: true });
    fs.copyFileSync('/bin/sleep', fake);
    fs.chmodSync(fake, 0o755);
    const running = spawn(fake, ['60'], { stdio: 'ignore' });
    try {
      await identify(page);
      await next(page, '第 3 步：选择要配置的客户端');
      await page.getByLabel('Claude Code').uncheck();
      await page.getByLabel('Claude 桌面版').check();
      await next(page, '第 4 步：确认要修改的文件');
      await button(page, '备份并写入').click();
      await page
        .locator('.alert.warning', { hasText: 'Claude 桌面版 正在运行。' })
        .waitFor({ timeout: 15000 });
      await button(page, '我已退出，继续').click();
      // The plan and the warning stay while it checks; the button comes back when it is done.
      await button(page, '我已退出，继续').waitFor({ timeout: 15000 });
      await page.locator('.alert.warning', { hasText: 'Claude 桌面版 正在运行。' }).waitFor();
      assert.ok(!box.exists('.quelto-setup/backups'), 'nothing written while it runs');
      running.kill('SIGKILL');
      await new Promise((r) => running.once('exit', r));
      await button(page, '我已退出，继续').click();
      await page.getByRole('heading', { name: '配置完成' }).waitFor({ timeout: 15000 });
    } finally {
      running.kill('SIGKILL');
      await s.close();
    }
  });

  test('a restore from the side bar on step 4 ends the plan; the new plan writes, and the link follows the backups', async () => {
    const s = await session('openai');
    const { page, box } = s;
    page.on('dialog', (d) => d.accept());
    try {
      box.write('.codex/config.toml', '# mine\nmodel = "o3"\n');
      await toPlan(page);
      await write(page);
      await button(page, '配置另一个 Key').click();
      // The write of this run made a backup: the side bar offers it at once.
      await page.locator('.side').getByRole('button', { name: '恢复原配置' }).waitFor();
      await toPlan(page);
      await page.locator('.side').getByRole('button', { name: '恢复原配置' }).click();
      await page.locator('.alert.info', { hasText: '刚才生成的配置作废了' }).waitFor({ timeout: 15000 });
      assert.equal(box.read('.codex/config.toml'), '# mine\nmodel = "o3"\n');
      assert.equal(
        await page.locator('.side').getByRole('button', { name: '恢复原配置' }).count(),
        0,
        'no backup left',
      );
      await next(page, '第 4 步：确认要修改的文件');
      assert.ok(
        (await page.locator('.panel').innerText()).includes('合并修改'),
        'planned against the restored file',
      );
      await write(page);
      assert.match(await page.locator('.panel').innerText(), /已写入 [1-9]\d* 项配置/);
      assert.ok(box.read('.codex/config.toml').includes('# mine'));
    } finally {
      await s.close();
    }
  });

  test('restore twice from the finish page, then while the Codex app "runs" an alert', async () => {
    const s = await session('openai');
    const { page, box } = s;
    const dialogs = [];
    page.on('dialog', async (d) => {
      dialogs.push([d.type(), d.message()]);
      await d.accept();
    });
    let running;
    try {
      box.write('.codex/config.toml', '# mine\nmodel = "o3"\n');
      await toPlan(page);
      await write(page);
      await button(page, '配置另一个 Key').click();
      await identify(page);
      await s.page.locator('.line-card', { hasText: '国内专线' }).click();
      await next(page, '第 3 步');
      await next(page, '第 4 步');
      await write(page);
      assert.ok(box.read('.codex/config.toml').includes('/cn/v1'));

      await button(page, '恢复原配置').click();
      await page.locator('.toast', { hasText: '已恢复原配置' }).waitFor({ timeout: 15000 });
      await page.getByText('还有更早的备份，可以再点一次继续恢复。', { exact: false }).waitFor();
      assert.ok(box.read('.codex/config.toml').includes('/default/v1'));
      await button(page, '恢复原配置').click();
      await page
        .locator('.alert.success', { hasText: /^已恢复到 .* 之前的配置。$/ })
        .waitFor({ timeout: 15000 });
      assert.equal(box.read('.codex/config.toml'), '# mine\nmodel = "o3"\n');
      assert.deepEqual(
        dialogs.map(([t]) => t),
        ['confirm', 'confirm'],
      );

      // Write once more, then restore while a program in the Codex app's
      // package folder runs.
      await button(page, '配置另一个 Key').click();
      await toPlan(page);
      await write(page);
      const fake = path.join(
        box.dir,
        'WindowsApps',
        'OpenAI.Codex_26.1.2.0_x64__2p2nqsd0c76g0',
        'app',
        'Codex',
      );
      fs.mkdirSync(path.dirname(fake), { recursive: true });
      fs.copyFileSync('/bin/sleep', fake);
      fs.chmodSync(fake, 0o755);
      running = spawn(fake, ['60'], { stdio: 'ignore' });
      await page.locator('.toast').waitFor({ state: 'detached' });
      const written = box.read('.codex/config.toml');
      await button(page, '恢复原配置').click();
      await page.waitForFunction(() => !document.querySelector('.busy'));
      await page.waitForTimeout(200);
      assert.equal(dialogs.at(-1)[0], 'alert');
      assert.ok(dialogs.at(-1)[1].startsWith('请先完全退出 Codex 桌面应用'), dialogs.at(-1)[1]);
      assert.equal(await page.locator('.toast').count(), 0);
      assert.equal(box.read('.codex/config.toml'), written);
    } finally {
      running?.kill('SIGKILL');
      await s.close();
    }
  });
});

test('started without options it opens an app window and ends once the page is gone', async () => {
  const box = new Sandbox();
  const run = await startWithFakeBrowser(box, await relay('openai'));
  try {
    const app = run.args.find((a) => a.startsWith('--app='));
    assert.ok(app, run.args.join(' '));
    for (const flag of [
      '--window-size=900,680',
      '--no-first-run',
      `--user-data-dir=${path.join(box.home, '.quelto-setup', 'webview')}`,
    ]) {
      assert.ok(run.args.includes(flag), `${flag} in ${run.args.join(' ')}`);
    }
    assert.equal(run.stdout(), '', 'nothing printed in window mode');
    assert.ok(!fs.existsSync(box.file('.quelto-setup/cli-output.txt')));
    const context = await browser.newContext({ viewport: { width: 900, height: 680 } });
    const page = await context.newPage();
    await page.goto(app.slice('--app='.length));
    await page.locator('.version', { hasText: 'v0.1.7' }).waitFor();
    await context.close();
    const closed = Date.now();
    assert.equal(await run.exited, 0);
    const waited = Date.now() - closed;
    assert.ok(waited >= 4000 && waited < 9000, `ended ${waited} ms after the page closed`);
    assert.throws(() => process.kill(run.browserPid, 0), 'the browser it started is ended');
  } finally {
    await run.stop();
    box.remove();
  }
});

describe('the bridge lets no one else in', () => {
  test('a page of another local origin cannot call it, and a call without the token is refused', async () => {
    const s = await session('openai');
    const bridge = new URL(s.program.url);
    const other = http.createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><title>other</title>');
    });
    await new Promise((r) => other.listen(0, '127.0.0.1', r));
    try {
      const page = await s.context.newPage();
      await page.goto(`http://127.0.0.1:${other.address().port}/`);
      const token = bridge.hash.slice(1);
      const outcome = await page.evaluate(
        async ({ origin, token }) => {
          const tries = {};
          for (const [name, init] of Object.entries({
            plain: { method: 'POST', body: '[]' },
            noCors: { method: 'POST', body: '[]', mode: 'no-cors' },
          })) {
            try {
              const r = await fetch(`${origin}/api/Init`, init);
              tries[name] = r.type === 'opaque' ? 'opaque' : r.status;
            } catch (e) {
              tries[name] = 'failed';
            }
          }
          // Even with the token stolen, a foreign page gets nothing back.
          try {
            const r = await fetch(`${origin}/api/Init`, {
              method: 'POST',
              body: '[]',
              headers: { 'X-Quelto-Token': token },
            });
            tries.withToken = r.status;
          } catch (e) {
            tries.withToken = 'failed';
          }
          return tries;
        },
        { origin: bridge.origin, token },
      );
      assert.equal(outcome.plain, 'failed');
      assert.equal(outcome.withToken, 'failed');
      // Cross-Origin-Resource-Policy: same-origin: not even an opaque answer.
      assert.equal(outcome.noCors, 'failed', 'the answer is withheld');
      await page.close();

      // Another local program without the token.
      const r = await fetch(`${bridge.origin}/api/Init`, { method: 'POST', body: '[]' });
      assert.equal(r.status, 403);
    } finally {
      other.close();
      await s.close();
    }
  });
});

const wine = wineSetup();
test(
  'the Windows build under Wine serves the wizard: identify and plan for an OpenAI key',
  { skip: !wine && 'no Windows build with its Wine prefix' },
  async () => {
    const program = await startWineProgram(wine, await relay('openai'));
    const context = await browser.newContext({ viewport: { width: 900, height: 680 } });
    try {
      const page = await context.newPage();
      await page.goto(program.url);
      await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'key');
      await page.locator('.version', { hasText: 'v0.1.7' }).waitFor();
      await identify(page);
      await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
      await next(page, '第 3 步：将为你配置 Codex');
      await next(page, '第 4 步：确认要修改的文件');
      assert.ok((await page.locator('.panel').innerText()).includes('config.toml'));
      const r = await fetch(`${new URL(program.url).origin}/api/Init`, { method: 'POST', body: '[]' });
      assert.equal(r.status, 403);
    } finally {
      await context.close();
      await program.stop();
    }
  },
);

test('screenshots of the real program at both window sizes', async () => {
  for (const size of SIZES) {
    const shot = shots(size);
    const s = await session('gemini', { size, setup: (box) => box.client('codex', 'codex-cli 0.130.0') });
    const { page } = s;
    try {
      await shot(page, '1-key');
      await identify(page);
      await shot(page, '2-identified');
      await next(page, '第 3 步');
      await page.getByLabel('Antigravity (agy)').uncheck();
      await page.getByLabel('Codex').check();
      await shot(page, '3-clients');
      await next(page, '第 4 步');
      await shot(page, '4-changes');
      await write(page);
      await shot(page, '5-finish');
    } finally {
      await s.close();
    }
  }
});
