// The page against a stand-in bridge: nothing is written that the user has
// not seen (double clicks, restores in between, nothing to change, answers
// of an older pass), and the finish page says what really happened.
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
const count = (m, name) => m.names().filter((n) => n === name).length;
const heading = (page) => page.locator('.panel h1').innerText();

// Two clicks `gap` ms apart at the middle of the button as it is now, the
// way a hurried double click lands on whatever appeared under the pointer.
async function doubleClick(page, name, gap) {
  await page.waitForFunction(() => !document.querySelector('[data-held], .holding')); // the first click is deliberate
  await button(page, name).scrollIntoViewIfNeeded();
  const box = await button(page, name).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.click(x, y);
  await page.waitForTimeout(gap);
  await page.mouse.click(x, y);
  await page.waitForTimeout(500);
}

// An Anthropic key whose one client is installed: every answer is at once,
// so each panel appears well within a double click.
const quick = () => ({
  Identify: () => v.identity('anthropic', ['claude']),
  DetectClients: () => v.detection(['claude']),
  Prepare: () =>
    v.prepared([
      v.change('claude', '/home/u/.claude/settings.json', { mode: 'merge', modeText: '合并修改' }),
    ]),
});

describe('nothing is written unseen', () => {
  for (const size of SIZES) {
    test(`a double click acts once, on the panel it began on (${size.name})`, async () => {
      for (const gap of [50, 150, 300]) {
        const m = await open(quick(), size);
        const { page } = m;
        await page.locator('#key').fill(v.KEY);
        await doubleClick(page, '下一步', gap);
        assert.equal(await heading(page), '第 2 步：识别成功', `step 1, ${gap} ms`);
        assert.equal(count(m, 'DetectClients'), 0, `step 1, ${gap} ms`);

        await doubleClick(page, '下一步', gap);
        assert.equal(await heading(page), '第 3 步：将为你配置 Claude Code', `step 2, ${gap} ms`);
        assert.equal(count(m, 'Prepare'), 0, `step 2, ${gap} ms`);

        await doubleClick(page, '下一步', gap);
        assert.equal(await heading(page), '第 4 步：确认要修改的文件', `step 3, ${gap} ms`);
        assert.equal(count(m, 'RunningApps') + count(m, 'Apply'), 0, `step 3, ${gap} ms: written unseen`);
        if (gap === 150) await screenshot(page, `plan-${size.name}-4-after-double-click`);

        await doubleClick(page, '备份并写入', gap);
        assert.equal(await heading(page), '配置完成', `step 4, ${gap} ms`);
        assert.equal(count(m, 'Apply'), 1, `step 4, ${gap} ms`);

        await doubleClick(page, '配置另一个 Key', gap);
        assert.equal(await heading(page), '第 1 步：粘贴你的 quelto Key', `step 5, ${gap} ms`);
        assert.equal(count(m, 'Identify'), 1, `step 5, ${gap} ms: no identification started unseen`);
        assert.deepEqual(m.pageErrors, []);
        await m.context.close();
      }
    });
  }

  for (const size of SIZES) {
    test(`a restore from the side bar on step 4 ends the plan: back to step 3, prepared again (${size.name})`, async () => {
      const m = await open(
        { ...quick(), Init: () => v.init({ hasBackup: true }), Restore: () => v.restored(false) },
        size,
      );
      const { page } = m;
      page.on('dialog', (d) => d.accept());
      await toStep4(m);
      await page.locator('.side').getByRole('button', { name: '恢复原配置' }).click();
      await page.locator('.toast', { hasText: '已恢复原配置' }).waitFor();
      assert.equal(await heading(page), '第 3 步：将为你配置 Claude Code');
      await page.locator('.alert.info', { hasText: '刚才生成的配置作废了' }).waitFor();
      await screenshot(page, `plan-${size.name}-3-after-restore`);
      assert.ok(
        !(await page.locator('.side').innerText()).includes('恢复原配置'),
        'no backup left: the link follows HasBackup',
      );
      await button(page, '下一步').click();
      await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
      assert.equal(count(m, 'Prepare'), 2, 'prepared again');
      assert.equal(
        await page.locator('.alert.info', { hasText: '作废' }).count(),
        0,
        'the note goes with the step',
      );
      assert.equal(count(m, 'Apply'), 0);
      await m.context.close();
    });
  }

  test('a plan refused as changed after planning offers "重新生成配置", which prepares again', async () => {
    let n = 0;
    const m = await open({
      Apply: () => {
        n += 1;
        if (n === 1)
          return {
            ok: false,
            error: '/home/u/.codex/config.toml 在生成配置之后被改动过，请重新生成配置',
            backupDir: '',
            written: null,
            runningApps: null,
          };
        return v.applied(['/home/u/.codex/config.toml']);
      },
    });
    const { page } = m;
    await toStep4(m);
    await button(page, '备份并写入').click();
    await page.locator('.alert.error', { hasText: '在生成配置之后被改动过' }).waitFor();
    assert.equal(await button(page, '备份并写入').count(), 0, 'no way to write the stale plan');
    await screenshot(page, 'plan-900x680-4-stale');
    await button(page, '重新生成配置').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    assert.equal(count(m, 'Prepare'), 2);
    await button(page, '备份并写入').click();
    await page.getByRole('heading', { name: '配置完成' }).waitFor();
    await m.context.close();
  });

  for (const size of SIZES) {
    test(`nothing to change: step 4 says so and offers no write (${size.name})`, async () => {
      const m = await open(
        {
          Prepare: () =>
            v.prepared([
              v.change('codex', '/home/u/.codex/config.toml', {
                mode: 'unchanged',
                modeText: '已是最新，不改动',
              }),
              v.change('codex', '/home/u/.codex/auth.json', {
                mode: 'skip',
                modeText: '跳过',
                notes: ['auth.json 是只读的，没有改动'],
              }),
            ]),
        },
        size,
      );
      const { page } = m;
      await toStep3(m);
      await button(page, '下一步').click();
      await page.getByRole('heading', { name: '第 4 步：没有需要改动的文件' }).waitFor();
      const text = await bodyText(page);
      assert.ok(text.includes('没有需要改动的文件'));
      assert.ok(text.includes('auth.json 是只读的，没有改动'));
      assert.equal(await button(page, '备份并写入').count(), 0);
      await button(page, '上一步').waitFor();
      await screenshot(page, `plan-${size.name}-4-nothing`);
      assert.equal(count(m, 'Apply'), 0);
      await m.context.close();
    });
  }
});

describe('answers of an older pass', () => {
  test('a late clipboard key from Init never replaces a typed key, nor lands after identification began', async () => {
    const init = heldBack();
    const m = await open({ Init: init.handler });
    const { page } = m;
    await page.locator('#key').fill(v.KEY);
    await page.locator('#key').press('Enter');
    await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
    init.release(v.init({ clipboardKey: 'sk-from-clipboard-000000000' }));
    await page.locator('.version').waitFor();
    assert.deepEqual(m.calls.find(([n]) => n === 'Identify')[1], [v.KEY]);
    assert.equal(
      await page.locator('.facts dd code').first().textContent(),
      v.MASKED,
      'the identified key stays on screen',
    );
    await button(page, '换一个 Key').click();
    assert.equal(await page.locator('#key').inputValue(), v.KEY);
    await m.context.close();

    // Before anything is typed the clipboard key still fills the field.
    const e = await open({ Init: () => v.init({ clipboardKey: v.KEY }) });
    await e.page.locator('.version').waitFor();
    assert.equal(await e.page.locator('#key').inputValue(), v.KEY);
    await e.context.close();
  });
});

describe('the finish page after a restore', () => {
  for (const size of SIZES) {
    test(`shows the restore as its own state (${size.name})`, async () => {
      const m = await open(
        {
          Restore: () => ({
            ...v.restored(true),
            removed: ['/home/u/.codex/codex-models.json'],
            keptEdits: ['/home/u/.codex/config.toml 在写入后又被改动过，改动后的内容已另存为 /home/u/x'],
          }),
        },
        size,
      );
      const { page } = m;
      page.on('dialog', (d) => d.accept());
      await toStep5(m);
      await button(page, '恢复原配置').click();
      await page.getByRole('heading', { name: '已恢复原配置' }).waitFor();
      const text = await bodyText(page);
      for (const t of [
        '已恢复到 2025-03-01 14:05:09 之前的配置。还有更早的备份，可以再点一次继续恢复。',
        '已放回原样的文件',
        '/home/u/.codex/config.toml',
        '已删除的文件（本程序新建的）',
        '/home/u/.codex/codex-models.json',
        '另存为 /home/u/x',
      ])
        assert.ok(text.includes(t), t);
      for (const t of ['配置完成', '已写入', '怎么用'])
        assert.ok(!text.includes(t), `no "${t}" beside the restore`);
      await button(page, '恢复原配置').waitFor();
      await screenshot(page, `plan-${size.name}-5-restored`);
      await m.context.close();
    });
  }

  test('a restore that fails half way lists what was put back, what was not, and what to do', async () => {
    const m = await open({
      Restore: () => ({
        ok: false,
        error:
          '恢复失败：/home/u/.codex/auth.json：读取当前内容失败 是一个目录（备份在 /home/u/.quelto-setup/backups/1）',
        when: '',
        restored: ['/home/u/.codex/config.toml'],
        removed: null,
        more: false,
        runningApps: null,
        keptEdits: null,
        notRestored: ['/home/u/.codex/auth.json'],
      }),
    });
    const { page } = m;
    page.on('dialog', (d) => d.accept());
    await toStep5(m);
    await button(page, '恢复原配置').click();
    await page.getByRole('heading', { name: '恢复没有全部完成' }).waitFor();
    const text = await bodyText(page);
    for (const t of [
      '读取当前内容失败',
      '已放回原样的文件',
      '/home/u/.codex/config.toml',
      '没有放回去的文件（保持现在的样子）',
      '/home/u/.codex/auth.json',
      '再点「恢复原配置」',
    ]) {
      assert.ok(text.includes(t), t);
    }
    assert.ok(!text.includes('已写入'));
    await screenshot(page, 'plan-900x680-5-restore-failed');
    await m.context.close();
  });
});

// A Gemini pass with every client: the longest panels there are.
const long = () => ({
  Init: () => v.init({ hasBackup: true }),
  Identify: () => v.gemini({ warnings: ['账户余额/额度为 0，配置可以写入，但使用前需要先充值'] }),
  DetectClients: () => v.detection(['codex', 'gemini', 'pi'], true),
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
          notes: ['原来的 ChatGPT 账号登录状态会被替换（已备份，可「恢复原配置」找回）'],
        }),
        v.change('codex', '/home/u/.codex/codex-models.json', { label: 'Codex 模型目录' }),
        v.change('gemini', '/home/u/.gemini/.env', { label: 'Gemini CLI 配置' }),
        v.change('gemini', '/home/u/.gemini/settings.json', {
          label: 'Gemini CLI 设置',
          mode: 'merge',
          modeText: '合并修改',
        }),
        v.change('pi', '/home/u/.pi/agent/models.json', { label: 'pi 模型' }),
        v.change('pi', '/home/u/.pi/agent/settings.json', {
          label: 'pi 设置',
          mode: 'merge',
          modeText: '合并修改',
        }),
      ],
      {
        model: 'gemini-3-pro-preview',
        envWarning: '环境变量 GEMINI_API_KEY 已设置，会让 Gemini CLI 的新配置不生效',
      },
    ),
});

describe('keyboard and the smallest window', () => {
  test('after every answer focus is on the new panel, so Tab and Enter go on from there', async () => {
    const m = await open(quick());
    const { page } = m;
    const focused = () =>
      page.evaluate(() => {
        const a = document.activeElement;
        return a === document.body ? 'body' : `${a.tagName}:${a.textContent.slice(0, 40)}`;
      });
    await page.locator('#key').fill(v.KEY);
    await page.locator('#key').press('Enter');
    await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
    assert.equal(await focused(), 'H1:第 2 步：识别成功');
    // Tab reaches the controls of the panel, and Enter on "下一步" goes on.
    await page.locator('[data-act="to-clients"]:not([disabled])').waitFor();
    await page.locator('[data-act="to-clients"]').focus();
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: '第 3 步：将为你配置 Claude Code' }).waitFor();
    assert.equal(await focused(), 'H1:第 3 步：将为你配置 Claude Code');
    await page.keyboard.press('Tab');
    assert.notEqual(await focused(), 'body');
    await m.context.close();
  });

  for (const size of SIZES) {
    test(`every step's buttons are on screen without scrolling; a running write keeps the plan in place (${size.name})`, async () => {
      const apply = heldBack();
      const m = await open({ ...long(), Apply: apply.handler }, size);
      const { page } = m;
      const onScreen = async (what) => {
        const box = await page.locator('.panel .actions').boundingBox();
        assert.ok(
          box && box.y >= 0 && box.y + box.height <= size.height,
          `${what}: actions at ${JSON.stringify(box)}`,
        );
      };
      await onScreen('step 1');
      await toStep2(m);
      await onScreen('step 2');
      await button(page, '下一步').click();
      await page.getByRole('heading', { name: '第 3 步：选择要配置的客户端' }).waitFor();
      await page.getByLabel('Codex').check();
      await onScreen('step 3');
      await button(page, '下一步').click();
      await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
      await onScreen('step 4');
      await page.locator('.main').evaluate((el) => {
        el.scrollTop = 120;
      });
      const top = await page.locator('.main').evaluate((el) => el.scrollTop);
      await button(page, '备份并写入').click();
      await page.getByRole('button', { name: '正在备份并写入…' }).waitFor();
      assert.equal(await page.locator('.change').count(), 7, 'the plan stays on screen');
      const after = await page.locator('.main').evaluate((el) => el.scrollTop);
      assert.ok(top > 0 && Math.abs(after - top) <= 24, `scrolled from ${top} to ${after}`);
      await screenshot(page, `plan-${size.name}-4-writing`);
      apply.release(v.applied(v.writtenPaths(long().Prepare())));
      await page.getByRole('heading', { name: '配置完成' }).waitFor();
      await onScreen('step 5');
      await screenshot(page, `plan-${size.name}-5-finish`);
      await m.context.close();
    });
  }

  test('an error is scrolled into view', async () => {
    const m = await open(
      {
        ...long(),
        Apply: () => ({
          ok: false,
          error: '写入 /home/u/.pi/agent/settings.json 失败：权限不够',
          backupDir: '',
          written: null,
          runningApps: null,
        }),
      },
      SIZES[1],
    );
    const { page } = m;
    await toStep3(m);
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    await button(page, '备份并写入').click();
    const error = page.locator('.alert.error', { hasText: '权限不够' });
    await error.waitFor();
    const box = await error.boundingBox();
    const bar = await page.locator('.panel .actions').boundingBox();
    assert.ok(
      box.y >= 0 && box.y + box.height <= bar.y + 1,
      `error at ${JSON.stringify(box)}, bar at ${JSON.stringify(bar)}`,
    );
    assert.equal(await error.getAttribute('role'), 'alert');
    await screenshot(page, 'plan-760x560-4-error');
    await m.context.close();
  });
});

describe('查看改动', () => {
  for (const size of SIZES) {
    test(`each writing change unfolds what it will write, asked once (${size.name})`, async () => {
      const diffs = {
        0: {
          ok: true,
          error: '',
          path: '/home/u/.codex/config.toml',
          label: 'Codex 配置',
          mode: 'merge',
          cut: false,
          before: '',
          after: '',
          lines: [
            { op: '~', text: '…（12 行没有改动）' },
            { op: ' ', text: '# mine' },
            { op: '-', text: 'model = "o3"' },
            { op: '+', text: 'model = "gpt-5"' },
            { op: '+', text: '<b>not markup</b>' },
          ],
        },
        1: {
          ok: true,
          error: '',
          path: '/home/u/.codex/auth.json',
          label: 'Codex 登录',
          mode: 'replace',
          cut: true,
          lines: null,
          before: '{"auth_mode": "chatgpt"}',
          after: `{"OPENAI_API_KEY": "${v.MASKED}"}\n…（共 90000 字节，省略）`,
        },
      };
      const m = await open(
        {
          Prepare: () =>
            v.prepared([
              v.change('codex', '/home/u/.codex/config.toml', {
                label: 'Codex 配置',
                mode: 'merge',
                modeText: '合并修改',
              }),
              v.change('codex', '/home/u/.codex/auth.json', {
                label: 'Codex 登录',
                mode: 'replace',
                modeText: '替换',
              }),
              v.change('codex', '/home/u/.codex/codex-models.json', {
                label: 'Codex 模型目录',
                mode: 'unchanged',
                modeText: '已是最新，不改动',
              }),
            ]),
          ChangeDiff: (i) => diffs[i],
        },
        size,
      );
      const { page } = m;
      await toStep4(m);
      assert.equal(await button(page, '查看改动').count(), 2, 'only changes that write');
      await page.locator('[data-act="diff"][data-index="0"]').click();
      await page.locator('.diff-lines').waitFor();
      assert.deepEqual(await page.locator('.diff-lines span').allInnerTexts(), [
        '…（12 行没有改动）',
        '  # mine',
        '- model = "o3"',
        '+ model = "gpt-5"',
        '+ <b>not markup</b>',
      ]);
      assert.equal(await page.locator('.d-add').count(), 2);
      await page.locator('[data-act="diff"][data-index="1"]').click();
      await page.getByText('写入后的内容').waitFor();
      const text = await bodyText(page);
      for (const t of ['原来的内容', '"chatgpt"', v.MASKED, '内容太长，只显示了一部分。'])
        assert.ok(text.includes(t), t);
      await screenshot(page, `plan-${size.name}-4-diff`);
      assert.equal(
        await page.locator('[data-act="diff"][data-index="0"]').getAttribute('aria-expanded'),
        'true',
      );
      await page.locator('[data-act="diff"][data-index="0"]').click();
      assert.equal(await page.locator('.diff-lines').count(), 0, 'folded again');
      await page.locator('[data-act="diff"][data-index="0"]').click();
      await page.locator('.diff-lines').waitFor();
      assert.deepEqual(
        m.calls.filter(([n]) => n === 'ChangeDiff').map(([, a]) => a),
        [[0], [1]],
        'asked once per change',
      );
      // A new plan asks again.
      await button(page, '上一步').click();
      await button(page, '下一步').click();
      await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
      assert.equal(await page.locator('.diff-box').count(), 0);
      await m.context.close();
    });
  }
});

describe('paths, detection, icon', () => {
  test('a long path wraps only after a separator', async () => {
    const long =
      '/home/u/.config/some-very-long-folder-name/another-long-name-with-hyphens/claude-code-settings-file.json';
    const m = await open({ Prepare: () => v.prepared([v.change('codex', long)]) }, SIZES[1]);
    const { page } = m;
    await toStep4(m);
    const breaks = await page.locator('.change-path code').evaluate((code) => {
      // The character before each line break.
      const text = code.textContent;
      const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
      const tops = [];
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        for (let i = 0; i < n.length; i++) {
          const r = document.createRange();
          r.setStart(n, i);
          r.setEnd(n, i + 1);
          tops.push(r.getBoundingClientRect().top);
        }
      }
      const before = [];
      for (let i = 1; i < tops.length; i++) if (tops[i] > tops[i - 1] + 2) before.push(text[i - 1]);
      return { before, width: code.getBoundingClientRect().width, text };
    });
    assert.equal(breaks.text, long, 'the copied text is the path');
    assert.ok(breaks.before.length >= 1, 'it does wrap at this width');
    assert.deepEqual(
      breaks.before.filter((c) => c !== '/'),
      [],
      `breaks after ${breaks.before.join(' ')}`,
    );
    await screenshot(page, 'plan-760x560-4-long-path');
    await m.context.close();
  });

  test('a failed detection says so and offers "重试" instead of "没有自动找到"', async () => {
    let fail = true;
    const m = await open({
      Identify: () => v.anthropic(),
      DetectClients: () => {
        if (fail) throw new Error('检测超时');
        return v.detection(['claude']);
      },
    });
    const { page } = m;
    await toStep2(m);
    await button(page, '下一步').click();
    await page.locator('.alert.warning', { hasText: '没能检测这台电脑上装了哪些客户端：检测超时' }).waitFor();
    const text = await bodyText(page);
    assert.ok(!text.includes('没有自动找到'));
    assert.ok(text.includes('没能检测是否已安装'));
    assert.equal(
      await page.locator('[data-pick]:checked').count(),
      2,
      'all clients picked, as with nothing installed',
    );
    await screenshot(page, 'plan-900x680-3-detect-failed');
    fail = false;
    await button(page, '重试').click();
    await page.locator('.client-card', { hasText: 'Claude Code' }).getByText('已安装').waitFor();
    assert.equal(await page.locator('.alert.warning', { hasText: '没能检测' }).count(), 0);
    assert.equal(await button(page, '重试').count(), 0);
    await m.context.close();
  });

  test('the page has the program icon as favicon', async () => {
    const m = await open({});
    const href = await m.page.locator('link[rel="icon"]').getAttribute('href');
    assert.equal(href, 'assets/icon.ico');
    const bytes = await m.page.evaluate(async (h) => {
      const r = await fetch(h);
      return r.ok ? new Uint8Array(await r.arrayBuffer()).slice(0, 4).join(',') : String(r.status);
    }, href);
    assert.equal(bytes, '0,0,1,0', 'an icon file');
    await m.context.close();
  });
});

test('a variable this computer cannot store: its note has a "复制" button for the whole setting', async () => {
  const note =
    '这台电脑上不能写入用户环境变量（只有 Windows 上可以），这次没有改动；需要时请自己设置 AGY_LLM_GATEWAY_API_KEY，点「复制」把完整的设置放到剪贴板。';
  const m = await open({
    Init: () => v.init({ userEnv: false }),
    Identify: () => v.gemini(),
    DetectClients: () => v.detection(['gemini'], true),
    Prepare: () =>
      v.prepared([
        v.change('gemini', '/home/u/.gemini/.env'),
        v.change('antigravity', 'HKCU\\Environment\\AGY_LLM_GATEWAY_API_KEY', {
          label: 'Antigravity API Key（用户环境变量）',
          mode: 'skip',
          modeText: '跳过',
          notes: [note],
        }),
      ]),
    CopyChangeValue: () => null,
  });
  const { page } = m;
  await toStep3(m);
  assert.deepEqual(
    await page.locator('[data-pick]:checked').evaluateAll((els) => els.map((e) => e.dataset.pick)),
    ['gemini'],
  );
  await page.getByLabel('Antigravity (agy)').check();
  await button(page, '下一步').click();
  await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
  assert.ok(!(await bodyText(page)).includes('--home'));
  await button(page, '复制').click();
  await page.locator('.toast', { hasText: '已复制到剪贴板' }).waitFor();
  assert.deepEqual(
    m.calls.filter(([n]) => n === 'CopyChangeValue').map(([, a]) => a),
    [[1]],
  );
  await button(page, '备份并写入').click();
  await page.getByRole('heading', { name: '部分配置完成' }).waitFor();
  await page.locator('.missed').getByRole('button', { name: '复制' }).click();
  await page.waitForFunction(() => true);
  await page.locator('.toast').waitFor();
  assert.equal(m.calls.filter(([n]) => n === 'CopyChangeValue').length, 2);
  await screenshot(page, 'plan-900x680-5-copy-setting');
  await m.context.close();
});
