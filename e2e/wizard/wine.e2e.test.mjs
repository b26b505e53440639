// The Windows program under Wine as a user starts it: a double-click with no
// options, Edge found where its installer puts it (the stand-in msedge.exe)
// and started in app mode, the whole wizard through it in Chromium. The
// files it writes into the prefix's user profile are checked byte for byte
// against e2e/wizard/golden-wine/, the user variables in the registry, the
// diagnostics text, and that everything is restored and the program ends
// once the page is gone. Then a write held while Claude Desktop runs, and the
// start without Edge and without a default browser.
import { test, before, after, describe } from 'node:test';
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';
import { launch } from './lib/browser.mjs';
import { startRelay } from './lib/program.mjs';
import { WinePrefix, buildWindows, checkGolden, wineMissing } from './lib/wine.mjs';
import { KEY, MASKED, button, wizardPass, restoreAll, writeAgainOnCn } from './lib/wine-pass.mjs';

const skip = wineMissing() || false;
let browser, prefix;
const relays = new Map();

before(async () => {
  if (skip) return;
  buildWindows();
  browser = await launch();
  prefix = new WinePrefix('wizard-prefix', 'quelto');
  await prefix.start();
});
after(async () => {
  await browser?.close();
  for (const r of relays.values()) await r.stop();
  await prefix?.stop();
});

async function relay(scenario) {
  if (!relays.has(scenario)) relays.set(scenario, await startRelay(scenario));
  return relays.get(scenario).env;
}

describe('double-clicked under Wine, through the stand-in Edge', { skip }, () => {
  test('an OpenAI key: Codex written, diagnostics masked, restored, the program ends with the page', async () => {
    prefix.clean();
    const before = prefix.snapshot();
    const pass = await wizardPass(browser, prefix, await relay('openai'), {
      clients: [],
      heading: '第 3 步：将为你配置 Codex',
      onLaunch: (launch) => {
        const args = launch.args;
        for (const flag of [
          '--window-size=900,680',
          '--no-first-run',
          '--no-default-browser-check',
          `--user-data-dir=${prefix.winPath('.quelto-setup/webview')}`,
        ]) {
          assert.ok(args.includes(flag), `${flag} in ${args.join(' ')}`);
        }
        // The page's address, or a launch file that leads to it: then the
        // token stays off the command line.
        assert.ok(launch.open, args.join(' '));
        const token = new URL(launch.url).hash.slice(1);
        if (launch.file && token) assert.ok(!args.join(' ').includes(token), args.join(' '));
      },
    });
    const g = checkGolden(prefix, before, 'openai');
    assert.deepEqual(g.changed, g.golden);
    assert.deepEqual(g.mismatches, []);
    const toml = prefix.read('.codex/config.toml');
    assert.ok(
      toml.includes(`"${prefix.winPath('.codex/codex-models.json').replaceAll('\\', '\\\\')}"`),
      toml,
    );

    const diag = pass.diagnostics;
    assert.match(diag, /^系统：Windows 10 10\.0\.\d+ amd64$/m);
    assert.ok(diag.includes(`Key：${MASKED}`));
    assert.ok(!diag.includes(KEY), 'the key in clear in the diagnostics');
    const re = (text) => text.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&');
    assert.match(diag, new RegExp(`^  [a-z-]+ ${re(prefix.winPath('.codex/config.toml'))}$`, 'm'));
    assert.match(diag, new RegExp(`^备份目录：${re(prefix.winPath('.quelto-setup/backups'))}\\\\\\S+$`, 'm'));

    const first = prefix.snapshot();
    await writeAgainOnCn(pass.page);
    assert.ok(prefix.read('.codex/config.toml').includes('/cn/v1'));
    const runs = await restoreAll(pass.page, (run) => {
      if (run === 1)
        assert.deepEqual(prefix.snapshot(), first, 'the first restore undoes the second run only');
    });
    assert.equal(runs, 2);
    assert.deepEqual(prefix.snapshot(), before, 'everything restored');
    await pass.close();
    assert.equal(await pass.exited, 0);
    assert.ok(pass.endedAfterMs() < 12000, `ended ${pass.endedAfterMs()} ms after the page closed`);
    assert.deepEqual(prefix.edgeProcesses(), [], 'the stand-in Edge it started is ended');
  });

  test("a Gemini key with every client: Antigravity's variables in HKCU\\Environment, broadcast", async () => {
    prefix.clean();
    const before = prefix.snapshot();
    const broadcasts = prefix.broadcasts().length;
    const pass = await wizardPass(browser, prefix, await relay('gemini'), {
      clients: ['Codex', 'Gemini CLI', 'Antigravity (agy)', 'pi'],
      heading: '第 3 步：选择要配置的客户端',
    });
    const g = checkGolden(prefix, before, 'gemini');
    assert.deepEqual(g.changed, g.golden);
    assert.deepEqual(g.mismatches, []);
    const url = prefix.userVariable('AGY_LLM_GATEWAY_URL');
    assert.deepEqual(url, [
      'REG_SZ',
      `${new URL(relays.get('gemini').env.QUELTO_SETUP_DEFAULT_BASE_URL).origin}/default`,
    ]);
    assert.deepEqual(prefix.userVariable('AGY_LLM_GATEWAY_API_KEY'), ['REG_SZ', KEY]);
    assert.equal(prefix.seenByNewProcess('AGY_LLM_GATEWAY_URL'), url[1], 'a program started now sees it');
    assert.ok(prefix.broadcasts().slice(broadcasts).includes('Environment'), prefix.broadcasts().join(','));
    assert.ok(!pass.diagnostics.includes(KEY));

    const restored = prefix.broadcasts().length;
    await restoreAll(pass.page);
    assert.deepEqual(prefix.snapshot(), before, 'every file restored');
    assert.equal(prefix.userVariable('AGY_LLM_GATEWAY_URL'), null);
    assert.equal(prefix.userVariable('AGY_LLM_GATEWAY_API_KEY'), null);
    assert.ok(prefix.broadcasts().slice(restored).includes('Environment'), 'the restore is broadcast too');
    await pass.close();
    assert.equal(await pass.exited, 0);
  });

  test("an Anthropic key with both clients: Claude Desktop's files under LOCALAPPDATA", async () => {
    prefix.clean();
    const before = prefix.snapshot();
    const pass = await wizardPass(browser, prefix, await relay('anthropic-both'), {
      clients: ['Claude Code', 'Claude 桌面版'],
      heading: '第 3 步：选择要配置的客户端',
    });
    const g = checkGolden(prefix, before, 'anthropic-both');
    assert.deepEqual(g.changed, g.golden);
    assert.deepEqual(g.mismatches, []);
    assert.ok(
      g.changed.some((f) => f.startsWith('AppData/Local/Claude-3p/configLibrary/')),
      g.changed.join(', '),
    );
    await restoreAll(pass.page);
    assert.deepEqual(prefix.snapshot(), before);
    await pass.close();
    assert.equal(await pass.exited, 0);
  });
});

describe('a desktop app running under Wine', { skip }, () => {
  test('Claude Desktop (the Store package) running: the warning, nothing written, then "我已退出，继续" writes', async () => {
    prefix.clean();
    // Any program named claude.exe outside Claude Code's folders counts: a
    // copy of the stand-in, which stays running, in the MSIX package folder.
    const dir = path.join(
      prefix.dir,
      'drive_c/Program Files/WindowsApps/Claude_0.14.10.0_x64__pzs8sxrjxfjjc/app',
    );
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(path.join(prefix.edgeDir, 'msedge.exe'), path.join(dir, 'claude.exe'));
    const running = spawn('wine', [path.join(dir, 'claude.exe')], { env: prefix.env, stdio: 'ignore' });
    const gone = new Promise((r) => running.once('exit', r));
    try {
      await new Promise((r) => setTimeout(r, 1000));
      const pass = await wizardPass(browser, prefix, await relay('anthropic-both'), {
        clients: ['Claude 桌面版'],
        heading: '第 3 步：选择要配置的客户端',
        write: async (page) => {
          await button(page, '备份并写入').click();
          await page
            .locator('.alert.warning', { hasText: 'Claude 桌面版 正在运行。' })
            .waitFor({ timeout: 30000 });
          assert.ok(!prefix.exists('.quelto-setup/backups'), 'nothing written while it runs');
          running.kill('SIGKILL');
          await gone;
          await button(page, '我已退出，继续').click();
        },
      });
      assert.ok(prefix.exists('AppData/Local/Claude-3p/claude_desktop_config.json'));
      assert.match(
        pass.diagnostics,
        /^  \S*检测Claude 桌面版运行状态：失败 \[DESKTOP_RUNNING\] - 正在运行：.*claude\.exe/m,
      );
      await restoreAll(pass.page);
      await pass.close();
      assert.equal(await pass.exited, 0);
    } finally {
      running.kill('SIGKILL');
      fs.rmSync(path.join(prefix.dir, 'drive_c/Program Files/WindowsApps'), { recursive: true, force: true });
    }
  });
});

describe('no Edge and no default browser', { skip }, () => {
  test("the dialog with the program's texts, the error on standard error, and a message box when double-clicked", async () => {
    prefix.removeEdge();
    prefix.removeDefaultBrowser();
    const env = await relay('openai');
    try {
      prefix.answerDialogs('cancel');
      let seen = prefix.dialogs().length;
      const terminal = await prefix.fromTerminal(env);
      assert.equal(terminal.code, 0);
      assert.equal(terminal.stderr.replace(/\r/g, ''), 'Error: 运行库安装失败，请重试。\n');
      assert.equal(terminal.stdout, '');
      const prompt = {
        title: '缺少运行组件',
        text: '本程序需要 Microsoft Edge 浏览器来显示配置向导（Windows 10/11 一般自带）。点「确定」打开微软官方下载页，安装后重新打开本程序。',
      };
      assert.deepEqual(prefix.dialogs().slice(seen), [prompt], 'with standard error read: no second box');

      seen = prefix.dialogs().length;
      const run = prefix.doubleClick(env);
      assert.equal(await run.exited, 0);
      assert.deepEqual(prefix.dialogs().slice(seen), [
        prompt,
        { title: '错误', text: '运行库安装失败，请重试。' },
      ]);
    } finally {
      prefix.answerDialogs('ok');
      prefix.restoreDefaultBrowser();
      prefix.installEdge();
    }
  });
});
