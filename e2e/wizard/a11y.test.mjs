// axe-core over every step of the page (stand-in bridge) at both window
// sizes: no serious or critical finding, contrast included.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { launch, SIZES } from './lib/browser.mjs';
import * as v from './lib/views.mjs';
import { openWizard, button, toStep2 } from './lib/wizard.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The serious and critical findings on the page as it is, one line each.
async function findings(page) {
  await page.waitForFunction(() => !document.querySelector('[data-held], .holding'));
  if (!(await page.evaluate(() => typeof window.axe === 'object')))
    await page.addScriptTag({ path: axePath });
  const violations = await page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ['violations'] })).violations
      .filter((x) => x.impact === 'serious' || x.impact === 'critical')
      .map((x) => `${x.id}: ${x.nodes.map((n) => n.target.join(' ')).join(', ')}`),
  );
  return violations;
}

for (const size of SIZES) {
  test(`no serious or critical axe finding on any step (${size.name})`, async () => {
    const m = await openWizard(
      browser,
      {
        Init: () =>
          v.init({
            hasBackup: true,
            update: {
              available: true,
              latest: '0.2.0',
              download_url: 'https://quelto.com/download',
              notes: '',
            },
          }),
        Identify: () => v.gemini({ warnings: ['账户余额/额度为 0，配置可以写入，但使用前需要先充值'] }),
        DetectClients: () => v.detection(['codex', 'gemini'], true),
        RunningApps: (() => {
          let n = 0;
          return () => (n++ === 0 ? ['Codex 桌面应用'] : []);
        })(),
        Prepare: () =>
          v.prepared(
            [
              v.change('codex', '/home/u/.codex/config.toml', {
                label: 'Codex 配置',
                mode: 'merge',
                modeText: '合并修改',
                notes: ['保留原有的 MCP 设置'],
              }),
              v.change('gemini', '/home/u/.gemini/.env', { label: 'Gemini CLI 配置' }),
              v.change('gemini', '/home/u/.gemini/settings.json', {
                label: 'Gemini CLI 设置',
                mode: 'skip',
                modeText: '跳过',
                notes: ['settings.json 不是合法 JSON'],
              }),
            ],
            {
              model: 'gemini-3-pro-preview',
              envWarning: '环境变量 GEMINI_API_KEY 已设置',
              codexVersionWarning: 'Codex 命令行 0.100.0 太旧',
              codexUpgradeCommand: 'npm i -g @openai/codex@latest',
            },
          ),
        ChangeDiff: () => ({
          ok: true,
          error: '',
          path: '',
          label: '',
          mode: 'merge',
          cut: false,
          before: '',
          after: '',
          lines: [
            { op: '~', text: '…（3 行没有改动）' },
            { op: '-', text: 'a = 1' },
            { op: '+', text: 'a = 2' },
            { op: ' ', text: 'b = 1' },
          ],
        }),
      },
      size,
    );
    const { page } = m;
    page.on('dialog', (d) => d.accept());
    const seen = {};
    const check = async (name) => {
      seen[name] = await findings(page);
    };

    await page.locator('.version').waitFor();
    await check('step 1');
    await button(page, '下一步').click();
    await page.getByText('请先粘贴 Key').waitFor();
    await check('step 1 with an error');
    await toStep2(m);
    await check('step 2');
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 3 步：选择要配置的客户端' }).waitFor();
    await page.locator('details.install summary').first().click();
    await check('step 3');
    await page.getByLabel('Codex').check();
    await button(page, '下一步').click();
    await page.getByRole('heading', { name: '第 4 步：确认要修改的文件' }).waitFor();
    await page.locator('[data-act="diff"]').first().click();
    await page.locator('.diff-lines').waitFor();
    await check('step 4 with a diff');
    await button(page, '备份并写入').click();
    await button(page, '我已退出，继续').waitFor();
    await check('step 4, an app running');
    await button(page, '我已退出，继续').click();
    await page.locator('.panel h1', { hasText: '配置完成' }).waitFor();
    await check('step 5');
    await button(page, '恢复原配置').click();
    await page.getByRole('heading', { name: '已恢复原配置' }).waitFor();
    await check('step 5 after a restore');
    await m.context.close();

    const u = await openWizard(browser, { Identify: () => v.unsupported() }, size);
    await toStep2(u);
    seen['step 2, no client'] = await findings(u.page);
    await u.context.close();

    const bad = Object.entries(seen).filter(([, f]) => f.length);
    assert.deepEqual(bad, []);
  });
}
