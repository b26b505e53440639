// The wizard page on its own, in a real Chromium, against a stand-in bridge:
// what it sends, what it shows for each view, and how it behaves between
// the calls (focus, toasts, dialogs, busy states).
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launch, screenshot, SIZES } from './lib/browser.mjs';
import * as v from './lib/views.mjs';
import { openWizard, bodyText, button, heldBack, toStep2, toStep3, toStep4, toStep5 } from './lib/wizard.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const open = (over, size) => openWizard(browser, over, size);

describe('step 1', () => {
  test('starts with the key field focused, the side bar, and the clipboard key from Init', async () => {
    const m = await open({ Init: () => v.init({ clipboardKey: v.KEY }) });
    const { page } = m;
    assert.equal(await page.title(), 'quelto 配置助手');
    assert.equal(await page.locator('html').getAttribute('lang'), 'zh-CN');
    await page.locator('.version', { hasText: 'v0.1.7' }).waitFor();
    assert.equal(await page.locator('#key').inputValue(), v.KEY);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'key');
    assert.equal(await page.locator('#key').getAttribute('type'), 'password');
    assert.equal(await page.locator('#key').getAttribute('placeholder'), 'sk-…');
    assert.equal(await page.locator('#key').getAttribute('autocomplete'), 'off');
    assert.equal(await page.locator('#key').getAttribute('spellcheck'), 'false');
    const side = await page.locator('.side').innerText();
    for (const s of [
      'quelto',
      '配置助手',
      '粘贴 Key',
      '识别',
      '检查客户端',
      '写入配置',
      '完成',
      '复制诊断信息',
    ]) {
      assert.ok(side.includes(s), s);
    }
    assert.ok(!side.includes('恢复原配置'), 'no backup: no restore link');
    const text = await bodyText(page);
    assert.ok(text.includes('第 1 步：粘贴你的 quelto Key'));
    assert.ok(text.includes('不知道 Key 在哪？'));
    assert.ok(!text.includes(v.KEY), 'the key is never page text');
    assert.deepEqual(m.pageErrors, []);
    assert.deepEqual(m.offsite, [], 'no remote resource');
    await m.context.close();
  });

  test('shows and hides the key, keeps focus and caret while Init re-renders', async () => {
    const init = heldBack();
    const m = await open({ Init: init.handler });
    const { page } = m;
    await page.locator('#key').click();
    await page.keyboard.type('sk-abc');
    init.release(v.init({ hasBackup: true }));
    await page.locator('.side', { hasText: '恢复原配置' }).waitFor();
    await page.keyboard.type('def');
    const state = await page.evaluate(() => {
      const el = document.getElementById('key');
      return { focused: document.activeElement === el, value: el.value, caret: el.selectionStart };
    });
    assert.deepEqual(state, { focused: true, value: 'sk-abcdef', caret: 9 });
    await button(page, '显示').click();
    assert.equal(await page.locator('#key').getAttribute('type'), 'text');
    assert.equal(await page.locator('#key').inputValue(), 'sk-abcdef');
    await button(page, '隐藏').click();
    assert.equal(await page.locator('#key').getAttribute('type'), 'password');
    await m.context.close();
  });

  test('an empty key stays on step 1; blanks around a key are sent trimmed but masked as typed', async () => {
    const m = await open();
    const { page } = m;
    await page.locator('#key').fill('   ');
    await button(page, '下一步').click();
    await page.getByText('请先粘贴 Key').waitFor();
    assert.ok(!m.names().includes('Identify'));
    await page.locator('#key').fill(`  ${v.KEY}\t`);
    await page.locator('#key').press('Enter');
    await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
    assert.deepEqual(m.calls.find(([n]) => n === 'Identify')[1], [v.KEY]);
    // 2 + 24 + 1 characters as typed: first 6 ("  sk-d"), the stars, last 4.
    assert.equal(await page.locator('.facts dd code').textContent(), '  sk-d******def\t');
    await m.context.close();
  });

  test('paste fills the field or says the clipboard has no key; the key page opens from Init or the fallback', async () => {
    let clip = '';
    const m = await open({
      ReadClipboardKey: () => clip,
      Init: () => v.init({ keysPageURL: 'https://example.test/keys' }),
    });
    const { page } = m;
    await page.locator('.version').waitFor();
    await button(page, '从剪贴板粘贴').click();
    await page.locator('.toast', { hasText: '剪贴板里没有找到 Key，请到网站复制后再点' }).waitFor();
    clip = v.KEY;
    await button(page, '从剪贴板粘贴').click();
    await page.waitForFunction((k) => document.getElementById('key').value === k, v.KEY);
    await button(page, '打开 quelto 密钥页面').click();
    await page.waitForFunction(() => true);
    await m.context.close();
    assert.deepEqual(
      m.calls.filter(([n]) => n === 'OpenURL').map(([, a]) => a),
      [['https://example.test/keys']],
    );

    const late = await open({ Init: () => new Promise(() => {}) });
    await button(late.page, '打开 quelto 密钥页面').click();
    await late.page.waitForTimeout(100);
    assert.deepEqual(
      late.calls.filter(([n]) => n === 'OpenURL').map(([, a]) => a),
      [['https://quelto.com/keys']],
    );
    await late.context.close();
  });

  test('a failing Init shows its text; the home error and the update banner come from Init', async () => {
    const failing = await open({
      Init: () => {
        throw new Error('初始化失败：测试');
      },
    });
    await failing.page.getByText('初始化失败：测试').waitFor();
    await failing.context.close();

    const m = await open({
      Init: () =>
        v.init({
          homeError: '无法确定用户目录：没有 HOME',
          update: {
            available: true,
            latest: '0.2.0',
            download_url: 'https://quelto.com/download',
            notes: '',
          },
        }),
    });
    const { page } = m;
    await page.locator('.alert.error', { hasText: '无法确定用户目录：没有 HOME' }).waitFor();
    assert.ok((await page.locator('.banner').innerText()).startsWith('有新版本 0.2.0。'));
    await button(page, '去下载').click();
    await page.waitForTimeout(100);
    assert.deepEqual(
      m.calls.filter(([n]) => n === 'OpenURL').map(([, a]) => a),
      [['https://quelto.com/download']],
    );
    await m.context.close();
  });
});

describe('step 2', () => {
  test('shows the busy text while identifying and the facts, group sentence and lines after', async () => {
    const identify = heldBack();
    const m = await open({ Identify: identify.handler });
    const { page } = m;
    await page.locator('#key').fill(v.KEY);
    await button(page, '下一步').click();
    await page.locator('.busy', { hasText: '正在检查 Key 和两条线路…' }).waitFor();
    assert.equal(await page.locator('.steps li.current').innerText(), '2\n识别');
    assert.equal(await page.locator('.steps li.done').innerText(), '✓\n粘贴 Key');
    identify.release(v.anthropic());
    await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
    const text = await bodyText(page);
    assert.ok(text.includes('Claude 分组 → Claude Code / Claude 桌面版'));
    assert.ok(text.includes('2 个'));
    assert.ok(text.includes('剩余 $12.50'));
    assert.equal(
      await page.locator('.alert.info').innerText(),
      '这个 Key 是 Claude 分组，可以配置 Claude Code 和 Claude 桌面版，下一步选择。',
    );
    assert.deepEqual(await page.locator('.alert.info strong').allInnerTexts(), [
      'Claude Code',
      'Claude 桌面版',
    ]);
    assert.ok(text.includes('选择线路'));
    assert.ok(text.includes('平时开着代理（梯子）的选这个'));
    assert.ok(text.includes('不开代理（梯子）也能稳定连接'));
    assert.equal(await page.locator('.line-card').count(), 2);
    assert.ok(!text.includes(v.KEY));
    await m.context.close();
  });

  test('a down line is a disabled card and "下一步" waits for an available line; a denied line has no card', async () => {
    const view = v.anthropic();
    view.lines = [
      v.line('default', { available: false, latency: '' }),
      v.line('cn', { tip: '国内专线倍率更高' }),
    ];
    view.selectedLine = 'default';
    const m = await open({ Identify: () => view });
    const { page } = m;
    await toStep2(m);
    const down = page.locator('.line-card', { hasText: '默认线路' });
    assert.ok((await down.innerText()).includes('这台电脑现在连不上，暂时不能选'));
    assert.ok(await down.locator('input').isDisabled());
    assert.equal(await down.locator('input').isChecked(), false);
    assert.ok(await button(page, '下一步').isDisabled());
    assert.equal(await page.locator('.alert.warning').count(), 0);
    await page.locator('.line-card', { hasText: '国内专线' }).click();
    await page.locator('[data-act="to-clients"]:not([disabled])').waitFor();
    await page.locator('.alert.warning', { hasText: '国内专线倍率更高' }).waitFor();
    await m.context.close();

    const denied = v.anthropic();
    denied.lines = [v.line('default'), v.line('cn', { available: false, denied: true })];
    const d = await open({ Identify: () => denied });
    await toStep2(d);
    assert.equal(await d.page.locator('.line-card').count(), 1);
    assert.ok(!(await bodyText(d.page)).includes('国内专线'));
    await d.context.close();
  });

  test('without a line choice only the selected line is described', async () => {
    const view = v.openai();
    view.lineChoice = false;
    view.lineNote = '只有默认线路可用';
    view.lines = [v.line('default', { plus: true, pricing: '加价 0.1' }), v.line('cn', { available: false })];
    const m = await open({ Identify: () => view });
    await toStep2(m);
    const text = await bodyText(m.page);
    assert.ok(text.includes('线路\n'));
    assert.ok(!text.includes('选择线路'));
    for (const s of [
      '默认线路',
      'https://api.quelto.com/v1',
      '只有默认线路可用',
      '加价 0.1',
      '这台电脑实测响应 0.2 秒',
    ])
      assert.ok(text.includes(s), s);
    assert.ok(!text.includes('国内专线'));
    assert.equal(await m.page.locator('.alert.info').innerText(), '这个 Key 是 GPT 分组，将为你配置 Codex。');
    await m.context.close();
  });

  test('a failed identification offers "返回修改 Key" and "重试"; a rejected call shows its text', async () => {
    let n = 0;
    const m = await open({
      Identify: () => {
        n += 1;
        if (n === 1) return { ok: false, error: 'Key 无效（sk-dem******cdef）', probes: null };
        throw new Error('连接中断');
      },
    });
    const { page } = m;
    await page.locator('#key').fill(v.KEY);
    await button(page, '下一步').click();
    await page.getByText('Key 无效（sk-dem******cdef）').waitFor();
    await button(page, '重试').click();
    await page.getByText('连接中断').waitFor();
    assert.equal(await page.locator('.busy').count(), 0);
    await button(page, '返回修改 Key').click();
    await page.getByRole('heading', { name: '第 1 步：粘贴你的 quelto Key' }).waitFor();
    assert.equal(await page.getByText('连接中断').count(), 0, 'back-key clears the error');
    assert.equal(await page.locator('#key').inputValue(), v.KEY);
    await m.context.close();
  });

  test('an unsupported group shows the reason and copies the diagnostics', async () => {
    const m = await open({ Identify: () => v.unsupported() });
    const { page } = m;
    await toStep2(m);
    await page.getByRole('heading', { name: '第 2 步：识别结果' }).waitFor();
    await page.locator('.alert.error', { hasText: '这个 Key 所在的分组暂时不能一键配置' }).waitFor();
    const text = await bodyText(page);
    assert.ok(text.includes('暂不支持一键配置'));
    assert.ok(text.includes('点左下角「复制诊断信息」发给客服，客服会帮你手动配置。'));
    await page.locator('.panel').getByRole('button', { name: '复制诊断信息' }).click();
    await page.locator('.toast', { hasText: '诊断信息已复制，发给客服即可（Key 已打码）' }).waitFor();
    await button(page, '换一个 Key').click();
    await page.locator('#key').waitFor();
    await m.context.close();
  });

  test('every view value is shown as text, never as markup', async () => {
    const evil = '<img src=x id=evil>&"';
    const view = v.openai();
    view.groupText = evil;
    view.group = evil;
    view.clients = [{ id: 'codex', name: evil }];
    view.warnings = [evil];
    view.lines = [v.line('default', { name: evil, url: evil, pricing: evil }), v.line('cn')];
    const m = await open({ Identify: () => view, Init: () => v.init({ version: evil }) });
    await toStep2(m);
    assert.equal(await m.page.locator('#evil').count(), 0);
    const text = await bodyText(m.page);
    assert.ok(text.includes(evil));
    assert.ok(text.includes(`v${evil}`));
    assert.deepEqual(m.pageErrors, []);
    await m.context.close();
  });
});

describe('step 3', () => {
  // [name, identity, installed, expected picks, check boxes shown]
  const cases = [
    ['gemini key, only Codex installed', v.gemini(), ['codex'], ['gemini', 'antigravity'], true],
    [
      'gemini key, Gemini CLI and pi installed',
      v.gemini(),
      ['codex', 'gemini', 'pi'],
      ['gemini', 'pi'],
      true,
    ],
    [
      'gemini key with Codex alone',
      v.identity('gemini', ['codex'], { geminiModels: ['gemini-2.5-pro'], geminiDefault: 'gemini-2.5-pro' }),
      [],
      ['codex'],
      false,
    ],
    [
      'gemini key, only pi and Codex supported, nothing installed',
      v.identity('gemini', ['codex', 'pi'], { geminiModels: ['m'], geminiDefault: 'm' }),
      [],
      ['pi'],
      true,
    ],
    ['anthropic key, nothing installed', v.anthropic(), [], ['claude', 'desktop'], true],
    ['anthropic key, Claude Code installed', v.anthropic(), ['claude'], ['claude'], true],
  ];
  for (const [name, identity, installed, expected, boxes] of cases) {
    test(`pre-selects: ${name}`, async () => {
      const m = await open({
        Identify: () => identity,
        DetectClients: () => v.detection(installed, identity.platform === 'gemini'),
      });
      await toStep3(m);
      const checked = await m.page
        .locator('[data-pick]:checked')
        .evaluateAll((els) => els.map((e) => e.dataset.pick));
      if (boxes) assert.deepEqual(checked, expected);
      else assert.equal(await m.page.locator('[data-pick]').count(), 0);
      await button(m.page, '下一步').click();
      await m.page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
      const [, [picked]] = m.calls.find(([n]) => n === 'Prepare');
      assert.deepEqual(picked, expected);
      await m.context.close();
    });
  }

  test('a slow Init answers before pre-selection and the cards, which read its records', async () => {
    const init = heldBack();
    const m = await open({
      Init: init.handler,
      Identify: () => v.gemini(),
      DetectClients: () => v.detection(['codex'], true),
    });
    const { page } = m;
    await toStep2(m);
    await button(page, '下一步').click();
    await page.locator('.panel h1', { hasText: '第 3 步' }).waitFor();
    while (!m.calls.some(([n]) => n === 'DetectClients')) await page.waitForTimeout(20);
    await page.waitForTimeout(100);
    assert.equal(await page.locator('[data-pick]').count(), 0, 'no cards before Init has answered');
    init.release(v.init({ userEnv: false }));
    await page.locator('.busy').waitFor({ state: 'detached' });
    const checked = await page
      .locator('[data-pick]:checked')
      .evaluateAll((els) => els.map((e) => e.dataset.pick));
    assert.deepEqual(checked, ['gemini'], 'Antigravity is not ticked where user variables cannot be written');
    const card = page.locator('.client-card', { hasText: 'Antigravity' });
    assert.ok((await card.innerText()).includes('这台电脑上不能写入用户环境变量'));
    await m.context.close();
  });

  test('check boxes keep the identity order; nothing picked warns and disables "下一步"', async () => {
    const m = await open({ Identify: () => v.anthropic(), DetectClients: () => v.detection(['desktop']) });
    const { page } = m;
    await toStep3(m);
    await page.getByRole('heading', { name: '第 3 步：选择要配置的客户端' }).waitFor();
    assert.ok((await bodyText(page)).includes('选一个或两个都选'));
    await page.getByLabel('Claude 桌面版').uncheck();
    await page.getByText('请至少选择一个。').waitFor();
    assert.ok(await button(page, '下一步').isDisabled());
    await page.getByLabel('Claude 桌面版').check();
    await page.getByLabel('Claude Code').check();
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    assert.deepEqual(m.calls.find(([n]) => n === 'Prepare')[1], [['claude', 'desktop'], 'default', '']);
    await m.context.close();
  });

  test('a gemini key: model drop-down with the recommendation, card notes, install help; the model is sent', async () => {
    const m = await open({ Identify: () => v.gemini(), DetectClients: () => v.detection(['codex'], true) });
    const { page } = m;
    await toStep3(m);
    const text = await bodyText(page);
    assert.ok(text.includes('选一个或多个'));
    assert.ok(text.includes('默认模型'));
    assert.deepEqual(await page.locator('#model option').allInnerTexts(), [
      'gemini-2.5-flash',
      'gemini-3-pro-preview（推荐）',
      'gemini-2.5-pro',
    ]);
    assert.equal(await page.locator('#model').inputValue(), 'gemini-3-pro-preview');
    const codexCard = await page.locator('.client-card', { hasText: 'Codex' }).innerText();
    assert.ok(codexCard.includes('替换') && codexCard.includes('备份') && codexCard.includes('恢复原配置'));
    const agyCard = await page.locator('.client-card', { hasText: 'Antigravity (agy)' }).innerText();
    assert.ok(
      agyCard.includes('Windows 用户环境变量') && agyCard.includes('/v1') && agyCard.includes('/effort'),
    );
    const piCard = page.locator('.client-card', { hasText: 'pi' }).last();
    await piCard.locator('summary', { hasText: '还没装 pi？查看安装方法' }).click();
    assert.ok((await piCard.innerText()).includes('如果其实已经装了，可以直接继续，写好的配置照样生效。'));
    await piCard.getByRole('button', { name: '打开官方安装说明' }).click();
    assert.ok((await page.locator('.client-card', { hasText: 'Codex' }).innerText()).includes('已安装'));
    await page.locator('#model').selectOption('gemini-2.5-pro');
    // Only Antigravity: no default model, the /model hint instead.
    await page.getByLabel('Gemini CLI').uncheck();
    await page.getByText('所以这里不写默认模型').waitFor();
    assert.equal(
      await page.locator('details[data-help="pi"]').getAttribute('open'),
      '',
      'opened help stays open',
    );
    await page.getByLabel('Gemini CLI').check();
    assert.equal(await page.locator('#model').inputValue(), 'gemini-2.5-pro');
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    assert.deepEqual(m.calls.find(([n]) => n === 'Prepare')[1], [
      ['gemini', 'antigravity'],
      'default',
      'gemini-2.5-pro',
    ]);
    assert.deepEqual(
      m.calls.filter(([n]) => n === 'OpenURL').map(([, a]) => a),
      [['https://example.invalid/pi']],
    );
    await m.context.close();
  });

  test('Codex kinds are tags; back links lead 3 to 2 and 4 to 3', async () => {
    const m = await open({
      DetectClients: () => [v.client('codex', true, { kinds: ['桌面应用 26.1.2', '命令行 0.130.0'] })],
    });
    const { page } = m;
    await toStep3(m);
    await page.getByRole('heading', { name: '第 3 步：将为你配置 Codex' }).waitFor();
    assert.deepEqual(await page.locator('.tag.ok').allInnerTexts(), [
      '已检测到 Codex 桌面应用 26.1.2',
      '已检测到 Codex 命令行 0.130.0',
    ]);
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    await button(page, '上一步').click();
    await page.getByRole('heading', { name: '第 3 步：将为你配置 Codex' }).waitFor();
    await button(page, '上一步').click();
    await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
    await m.context.close();
  });
});

describe('step 4', () => {
  test('lists the changes with mode tags, the Codex version block and the env warning', async () => {
    const m = await open({
      Prepare: () =>
        v.prepared(
          [
            v.change('codex', '/home/u/.codex/config.toml', {
              mode: 'merge',
              modeText: '合并修改',
              notes: ['保留原有的 MCP 设置'],
            }),
            v.change('codex', '/home/u/.codex/auth.json', {
              mode: 'unchanged',
              modeText: '已是最新，不改动',
            }),
          ],
          {
            codexVersionWarning: 'Codex 命令行 0.100.0 太旧',
            codexUpgradeCommand: 'npm i -g @openai/codex@latest',
            codexStoreURL: 'ms-windows-store://pdp/?productid=X',
            envWarning: 'GEMINI_API_KEY 会盖过配置',
          },
        ),
    });
    const { page } = m;
    await toStep4(m);
    const text = await bodyText(page);
    assert.ok(text.includes('/home/u/.quelto-setup/backups'));
    assert.ok(text.includes('保留原有的 MCP 设置'));
    assert.equal(await page.locator('.tag.mode').innerText(), '合并修改');
    assert.equal(await page.locator('.tag.muted').innerText(), '已是最新，不改动');
    assert.ok(text.includes('升级命令：'));
    await page.getByRole('button', { name: '复制命令' }).click();
    await page.locator('.toast', { hasText: '已复制到剪贴板' }).waitFor();
    assert.deepEqual(m.calls.find(([n]) => n === 'CopyText')[1], ['npm i -g @openai/codex@latest']);
    await page.getByRole('button', { name: '打开微软商店更新 ChatGPT 应用' }).waitFor();
    await page.locator('.alert.warning strong', { hasText: 'GEMINI_API_KEY 会盖过配置' }).waitFor();
    await m.context.close();
  });

  test('a running app: the warning and "我已退出，继续", which checks again before writing', async () => {
    let running = ['Claude 桌面版'];
    const m = await open({
      Identify: () => v.anthropic(),
      DetectClients: () => v.detection(['desktop']),
      RunningApps: () => running,
      Prepare: () => v.prepared([v.change('desktop', '/home/u/.config/Claude/claude_desktop_config.json')]),
    });
    const { page } = m;
    await toStep4(m);
    await button(page, '备份并写入').click();
    const warning = page.locator('.alert.warning', { hasText: 'Claude 桌面版 正在运行。' });
    await warning.waitFor();
    assert.ok((await warning.innerText()).includes('托盘'));
    assert.ok(!m.names().includes('Apply'));
    await button(page, '我已退出，继续').click();
    await page.waitForTimeout(50);
    assert.equal(m.names().filter((n) => n === 'RunningApps').length, 2);
    assert.ok(!m.names().includes('Apply'), 'still running: no write');
    running = [];
    await button(page, '我已退出，继续').click();
    await page.getByRole('heading', { name: '配置完成' }).waitFor();
    assert.deepEqual(
      m
        .names()
        .filter((n) => n !== 'HasBackup')
        .slice(-2),
      ['RunningApps', 'Apply'],
    );
    await m.context.close();
  });

  test('a failed write stays on step 4 with its error; running apps named by Apply show the warning instead', async () => {
    let answer = {
      ok: false,
      error: '写入 /home/u/.codex/config.toml 失败：权限不够',
      backupDir: '',
      written: null,
      runningApps: null,
    };
    const m = await open({ Apply: () => answer });
    const { page } = m;
    await toStep4(m);
    await button(page, '备份并写入').click();
    await page.locator('.alert.error', { hasText: '权限不够' }).waitFor();
    assert.equal(await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).count(), 1);
    answer = {
      ok: false,
      error: '请先完全退出 Codex 桌面应用…',
      backupDir: '',
      written: null,
      runningApps: ['Codex 桌面应用'],
    };
    await button(page, '备份并写入').click();
    await page.locator('.alert.warning', { hasText: 'Codex 桌面应用 正在运行。' }).waitFor();
    assert.equal(await page.locator('.alert.error').count(), 0);
    await button(page, '我已退出，继续').waitFor();
    await m.context.close();
  });

  test('a failed preparation, and a rejected call, offer "上一步" and "重试"', async () => {
    let n = 0;
    const m = await open({
      Prepare: () => {
        n += 1;
        if (n === 1) return { ok: false, error: '线路不可用', changes: null };
        if (n === 2) throw new Error('配置助手已经退出，请重新打开本程序');
        return v.prepared([v.change('codex', '/home/u/.codex/config.toml')]);
      },
    });
    const { page } = m;
    await toStep3(m);
    await button(page, '下一步').click();
    await page.locator('.alert.error', { hasText: '线路不可用' }).waitFor();
    await page.getByRole('heading', { name: '第 4 步：写入配置' }).waitFor();
    await button(page, '重试').click();
    await page.locator('.alert.error', { hasText: '配置助手已经退出，请重新打开本程序' }).waitFor();
    await button(page, '重试').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    await m.context.close();
  });
});

describe('step 5 and restore', () => {
  test('the finish page: count, facts, reopen reminder, usage notes only for written clients, skipped files named', async () => {
    const geminiSkip =
      'settings.json 不是合法 JSON，为保护你原有的设置（如 MCP 服务器）不做修改。settings.json 没有改动；第一次打开 Gemini CLI 时如果让你选登录方式，选 Use Gemini API Key';
    const m = await open({
      // The usage page is the one the program names.
      Init: () => v.init({ userEnv: false, geminiHelpURL: 'https://example.test/gemini' }),
      Identify: () => v.gemini(),
      DetectClients: () => v.detection(['codex', 'gemini', 'pi'], true),
      Prepare: () =>
        v.prepared(
          [
            v.change('gemini', '/home/u/.gemini/.env', { label: 'Gemini CLI 配置' }),
            v.change('gemini', '/home/u/.gemini/settings.json', {
              label: 'Gemini CLI 设置',
              mode: 'skip',
              modeText: '跳过',
              notes: [geminiSkip],
            }),
            v.change('pi', '/home/u/.pi/agent/settings.json', {
              label: 'pi 设置',
              mode: 'skip',
              modeText: '跳过',
              notes: ['文件是只读的，', '没有改动'],
            }),
            v.change('pi', '/home/u/.pi/agent/models.json', { label: 'pi 模型' }),
            v.change('antigravity', 'AGY_LLM_GATEWAY_URL', {
              label: 'Antigravity 网关地址（用户环境变量）',
              mode: 'skip',
              modeText: '跳过',
              notes: ['这台电脑上不能写入用户环境变量'],
            }),
          ],
          { model: 'gemini-3-pro-preview' },
        ),
    });
    const { page } = m;
    await toStep3(m);
    await page.getByLabel('Antigravity (agy)').check();
    await button(page, '下一步').click();
    await button(page, '备份并写入').click();
    await page.getByRole('heading', { name: '部分配置完成' }).waitFor();
    const text = await bodyText(page);
    for (const s of [
      '已写入 2 项配置（原配置已备份）。',
      '当前线路',
      '默认线路',
      '已用这个 Key 从当前线路获取到 5 个模型',
      'gemini-3-pro-preview',
      '请把已经打开的 Gemini CLI、pi 关掉再重新打开，新配置才会生效；终端窗口也要重新打开。',
      'Trust folder',
    ])
      assert.ok(text.includes(s), s);
    // Every file not written, with its file and reason, above the usage notes.
    const missed = await page.locator('.missed li').allInnerTexts();
    assert.deepEqual(missed, [
      `Gemini CLI 设置 /home/u/.gemini/settings.json：${geminiSkip}`,
      'pi 设置 /home/u/.pi/agent/settings.json：文件是只读的， 没有改动',
      'Antigravity 网关地址（用户环境变量） AGY_LLM_GATEWAY_URL：这台电脑上不能写入用户环境变量 复制',
    ]);
    assert.ok(text.indexOf('下面这些没有配置好') < text.indexOf('怎么用'));
    const usage = await page.locator('.usage > li strong').allInnerTexts();
    assert.deepEqual(usage, ['Gemini CLI', 'pi'], 'no usage note for Antigravity, which was not written');
    assert.ok(!text.includes('agy'), 'never asks to reopen agy');
    assert.equal(await page.locator('.steps li.done').count(), 4);
    assert.ok(
      !(await page.locator('.side').innerText()).includes('恢复原配置'),
      'no side-bar restore on step 5',
    );
    await page.getByRole('button', { name: '查看 Gemini CLI 使用说明' }).click();
    await page.waitForTimeout(50);
    assert.deepEqual(
      m.calls.filter(([n]) => n === 'OpenURL').map(([, a]) => a),
      [['https://example.test/gemini']],
    );
    await screenshot(page, 'mock-900x680-5-finish-partly');
    await m.context.close();
  });

  test("a gemini key names Codex's replaced configuration only when there was one", async () => {
    const warning = 'Codex 原来的配置已经换成这个 Key 的 Gemini 配置';
    for (const [mode, shown] of [
      ['merge', true],
      ['replace', true],
      ['create', false],
      ['unchanged', false],
    ]) {
      const m = await open({
        Identify: () => v.gemini(),
        DetectClients: () => v.detection(['codex', 'gemini'], true),
        Prepare: () =>
          v.prepared(
            [
              v.change('codex', '/home/u/.codex/config.toml', { mode }),
              v.change('gemini', '/home/u/.gemini/.env'),
            ],
            { model: 'gemini-3-pro-preview' },
          ),
      });
      await toStep5(m);
      assert.equal((await bodyText(m.page)).includes(warning), shown, `codex change in mode ${mode}`);
      await m.context.close();
    }
  });

  test('desktop clients get the tray reminder; a replaced ChatGPT login is named', async () => {
    const m = await open({
      Prepare: () =>
        v.prepared(
          [
            v.change('codex', '/home/u/.codex/auth.json', {
              mode: 'replace',
              modeText: '替换',
              notes: ['原来的 ChatGPT 账号登录状态会被替换（已备份，可「恢复原配置」找回）'],
            }),
          ],
          {
            codexDesktopUpgradeHint: '桌面应用请在微软商店更新到最新版',
            codexStoreURL: 'ms-windows-store://x',
          },
        ),
    });
    await toStep5(m);
    const text = await bodyText(m.page);
    assert.ok(
      text.includes(
        '请把已经打开的 Codex（桌面应用和命令行） 关掉再重新打开，新配置才会生效；终端窗口也要重新打开；桌面版要连右下角托盘图标一起退出。',
      ),
    );
    assert.ok(text.includes('ChatGPT 登录已经换成 quelto 的 Key'));
    assert.ok(text.includes('桌面应用请在微软商店更新到最新版'));
    await m.page.getByRole('button', { name: '打开微软商店' }).waitFor();
    await m.context.close();
  });

  test('a client the page has never seen is shown from its record alone, its texts escaped', async () => {
    const cursor = {
      id: 'cursor',
      name: 'Cursor <CLI>',
      finishName: 'Cursor（编辑器）',
      takesGeminiModel: true,
      trayApp: true,
      userEnv: false,
      upgradeHint: false,
      note: '用 `cursor --help` 查看 & <b>这不是粗体</b>',
      noUserEnvNote: '',
      modelHint: '',
      usageName: 'Cursor',
      usage: '重新打开，输入 `cursor`。',
      helpLabel: '查看 Cursor 使用说明',
      helpURL: 'https://example.test/cursor',
      groups: [{ group: 'gemini', note: '', finishNote: '' }],
    };
    const m = await open({
      Init: () => v.init({ clients: [...v.CLIENTS, cursor] }),
      Identify: () =>
        v.gemini({
          clients: [
            { id: 'gemini', name: 'Gemini CLI' },
            { id: 'cursor', name: cursor.name },
          ],
        }),
      DetectClients: () => v.detection(['gemini'], true),
      Prepare: () => v.prepared([v.change('cursor', '/home/u/.cursor/settings.json')]),
    });
    const { page } = m;
    await toStep3(m);
    await page.getByLabel('Gemini CLI').uncheck();
    await page.getByLabel('Cursor <CLI>').check();
    const card = page.locator('.client-card', { hasText: 'Cursor <CLI>' });
    assert.equal(await card.locator('.note code').innerText(), 'cursor --help');
    assert.ok((await card.locator('.note').innerText()).includes('查看 & <b>这不是粗体</b>'));
    assert.equal(await card.locator('b').count(), 0, 'a text of a record is never markup');
    await page.locator('#model').waitFor();
    await button(page, '下一步').click();
    await button(page, '备份并写入').click();
    await page.getByRole('heading', { name: '配置完成' }).waitFor();
    assert.ok(
      (await bodyText(page)).includes(
        '请把已经打开的 Cursor（编辑器） 关掉再重新打开，新配置才会生效；终端窗口也要重新打开；桌面版要连右下角托盘图标一起退出。',
      ),
    );
    assert.deepEqual(await page.locator('.usage > li strong').allInnerTexts(), ['Cursor']);
    assert.equal(await page.locator('.usage > li code').innerText(), 'cursor');
    await page.getByRole('button', { name: '查看 Cursor 使用说明' }).click();
    await page.waitForTimeout(50);
    assert.deepEqual(
      m.calls.filter(([n]) => n === 'OpenURL').map(([, a]) => a),
      [['https://example.test/cursor']],
    );
    assert.deepEqual(m.calls.find(([n]) => n === 'Prepare')[1][0], ['cursor']);
    await m.context.close();
  });

  test('restore asks first, toasts, follows "more", and shows the result; restart keeps the key', async () => {
    let more = true;
    const m = await open({ Restore: () => v.restored(more) });
    const { page } = m;
    await toStep5(m);
    const dialogs = [];
    let accept = false;
    page.on('dialog', async (d) => {
      dialogs.push([d.type(), d.message()]);
      if (accept) await d.accept();
      else await d.dismiss();
    });
    await button(page, '恢复原配置').click();
    await page.waitForTimeout(50);
    assert.deepEqual(dialogs, [['confirm', '确定把配置恢复成本程序修改之前的样子吗？']]);
    assert.ok(!m.names().includes('Restore'), 'cancel ends it');
    accept = true;
    await button(page, '恢复原配置').click();
    await page.locator('.toast', { hasText: '已恢复原配置' }).waitFor();
    await page
      .getByText('已恢复到 2025-03-01 14:05:09 之前的配置。还有更早的备份，可以再点一次继续恢复。')
      .waitFor();
    more = false;
    await button(page, '恢复原配置').click();
    await page.getByText('已恢复到 2025-03-01 14:05:09 之前的配置。', { exact: true }).waitFor();
    await button(page, '配置另一个 Key').click();
    await page.getByRole('heading', { name: '第 1 步：粘贴你的 quelto Key' }).waitFor();
    assert.equal(await page.locator('#key').inputValue(), v.KEY);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'key');
    assert.ok(!(await page.locator('.side').innerText()).includes('恢复原配置'), 'hasBackup follows more');
    await m.context.close();
  });

  test('restore names each file edited after the write and where its edited version went', async () => {
    const kept =
      '/home/u/.codex/config.toml 在写入后又被改动过，改动后的内容已另存为 /home/u/.quelto-setup/backups/20250301-140509/restored-over/01-config.toml';
    const m = await open({
      Init: () => v.init({ hasBackup: true }),
      Restore: () => ({ ...v.restored(true), keptEdits: [kept, '<b>x</b>'] }),
    });
    const { page } = m;
    const dialogs = [];
    page.on('dialog', async (d) => {
      dialogs.push([d.type(), d.message()]);
      await d.accept();
    });
    // From the side bar on step 1 only a toast shows the result, so an alert names the saved files.
    await page.locator('.side').getByRole('button', { name: '恢复原配置' }).click();
    await page.locator('.toast', { hasText: '已恢复原配置' }).waitFor();
    // Nothing written in this pass: the question says it goes back to an earlier write.
    assert.deepEqual(dialogs, [
      [
        'confirm',
        '确定把配置恢复成本程序修改之前的样子吗？\n\n这次还没有写入任何文件，恢复的是更早一次写入之前的配置。',
      ],
      ['alert', `${kept}\n<b>x</b>`],
    ]);
    // On the finish page the result box lists them, as text.
    await toStep5(m);
    dialogs.length = 0;
    await button(page, '恢复原配置').click();
    await page.getByText(kept, { exact: true }).waitFor();
    await page.getByText('<b>x</b>', { exact: true }).waitFor();
    assert.deepEqual(
      dialogs.map(([t]) => t),
      ['confirm'],
    );
    await m.context.close();
  });

  test('restore while an app runs shows the alert dialog and no toast; a failed restore toasts its error', async () => {
    let answer = {
      ok: false,
      error:
        '请先完全退出 Codex 桌面应用（包括屏幕右下角托盘里的图标：右键 → 退出），再继续。应用运行时改配置，退出时可能被它自己覆盖。',
      when: '',
      restored: null,
      removed: null,
      more: false,
      runningApps: ['Codex 桌面应用'],
    };
    const m = await open({ Init: () => v.init({ hasBackup: true }), Restore: () => answer });
    const { page } = m;
    const dialogs = [];
    page.on('dialog', async (d) => {
      dialogs.push([d.type(), d.message()]);
      await d.accept();
    });
    await page.locator('.side').getByRole('button', { name: '恢复原配置' }).click();
    await page.waitForFunction(() => !document.querySelector('.busy'));
    await page.waitForTimeout(50);
    assert.deepEqual(
      dialogs.map(([t]) => t),
      ['confirm', 'alert'],
    );
    assert.equal(dialogs[1][1], answer.error);
    assert.equal(await page.locator('.toast').count(), 0);
    answer = {
      ok: false,
      error: '没有可以恢复的备份',
      when: '',
      restored: null,
      removed: null,
      more: false,
      runningApps: null,
    };
    await page.locator('.side').getByRole('button', { name: '恢复原配置' }).click();
    await page.locator('.toast', { hasText: '没有可以恢复的备份' }).waitFor();
    await m.context.close();
  });

  test('a second toast within 2.5 s replaces the first and lasts its own 2.5 s', async () => {
    let fail = false;
    const m = await open({
      CopyDiagnostics: () => {
        if (fail) throw new Error('复制失败：剪贴板被占用');
        return null;
      },
    });
    const { page } = m;
    const copy = page.locator('.side').getByRole('button', { name: '复制诊断信息' });
    await copy.click();
    await page.locator('.toast', { hasText: '诊断信息已复制' }).waitFor();
    await page.waitForTimeout(1500);
    fail = true;
    await copy.click();
    await page.locator('.toast', { hasText: '复制失败：剪贴板被占用' }).waitFor();
    const second = Date.now();
    await page.waitForTimeout(1500); // past the first toast's 2.5 s
    assert.equal(await page.locator('.toast').innerText(), '复制失败：剪贴板被占用');
    await page.locator('.toast').waitFor({ state: 'detached', timeout: 3000 });
    const lasted = Date.now() - second;
    assert.ok(lasted >= 2300 && lasted < 3300, `lasted ${lasted} ms`);
    await m.context.close();
  });
});

test('screenshots of every step at both window sizes', async () => {
  for (const size of SIZES) {
    const shot = (page, name) => screenshot(page, `mock-${size.name}-${name}`);
    const m = await open(
      {
        Init: () => v.init({ hasBackup: true }),
        Identify: async () => {
          await v.sleep(300);
          return v.gemini({ warnings: ['账户余额/额度为 0，配置可以写入，但使用前需要先充值'] });
        },
        DetectClients: () => v.detection(['codex', 'gemini'], true),
        RunningApps: () => ['Codex 桌面应用'],
        Prepare: () =>
          v.prepared(
            [
              v.change('codex', '/home/u/.codex/config.toml', {
                label: 'Codex 配置',
                mode: 'merge',
                modeText: '合并修改',
                notes: ['保留原有的 MCP 设置'],
              }),
              v.change('codex', '/home/u/.codex/auth.json', {
                label: 'Codex 登录',
                mode: 'replace',
                modeText: '替换',
              }),
              v.change('gemini', '/home/u/.gemini/.env', { label: 'Gemini CLI 配置' }),
              v.change('gemini', '/home/u/.gemini/settings.json', {
                label: 'Gemini CLI 设置',
                mode: 'unchanged',
                modeText: '已是最新，不改动',
              }),
            ],
            {
              model: 'gemini-3-pro-preview',
              envWarning: '环境变量 GEMINI_API_KEY 已设置，会让 Gemini CLI 的新配置不生效',
            },
          ),
        Apply: () =>
          v.applied(['/home/u/.codex/config.toml', '/home/u/.codex/auth.json', '/home/u/.gemini/.env']),
      },
      size,
    );
    const { page } = m;
    await page.locator('.version').waitFor();
    await shot(page, '1-key');
    await button(page, '下一步').click();
    await page.getByText('请先粘贴 Key').waitFor();
    await shot(page, '1-key-error');
    await page.locator('#key').fill(v.KEY);
    await button(page, '下一步').click();
    await page.locator('.busy').waitFor();
    await shot(page, '2-busy');
    await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
    await shot(page, '2-identified');
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 3 步：选择要配置的客户端' }).waitFor();
    await page.getByLabel('Codex').check();
    await shot(page, '3-clients');
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    await shot(page, '4-changes');
    await button(page, '备份并写入').click();
    await button(page, '我已退出，继续').waitFor();
    await page.locator('.alert.warning', { hasText: '正在运行' }).scrollIntoViewIfNeeded();
    await shot(page, '4-running');
    await m.context.close();

    const f = await open(
      {
        Identify: () => v.openai(),
        Prepare: () =>
          v.prepared([
            v.change('codex', '/home/u/.codex/config.toml', {
              label: 'Codex 配置',
              mode: 'merge',
              modeText: '合并修改',
            }),
          ]),
      },
      size,
    );
    await toStep5(f);
    await shot(f.page, '5-finish');
    await f.context.close();

    const u = await open({ Identify: () => v.unsupported() }, size);
    await toStep2(u);
    await shot(u.page, '2-unsupported');
    await u.context.close();
  }
});
