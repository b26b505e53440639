// One whole wizard pass with the Windows program under Wine: double-clicked,
// the page opened in Chromium at the address the stand-in Edge was handed,
// the key identified on the default line, the clients picked, written, and
// the diagnostics text read through the bridge.
import assert from 'node:assert/strict';

export const KEY = 'sk-demo-0123456789abcdef';
export const MASKED = 'sk-dem******cdef';

export const button = (page, name) => page.getByRole('button', { name, exact: true });

const writeNow = (page) => button(page, '备份并写入').click();

async function settle(page, heading) {
  await page.locator('.panel h1', { hasText: heading }).waitFor({ timeout: 30000 });
  await page.locator('.busy').waitFor({ state: 'detached', timeout: 30000 });
}

// clients: the display names to tick in step 3 (none: the one client the
// key allows is shown without check boxes); heading: step 3's heading;
// write(page): from step 4 to the finish page (default: "备份并写入").
export async function wizardPass(
  browser,
  prefix,
  relayEnv,
  { clients, heading, onLaunch, write = writeNow },
) {
  const run = prefix.doubleClick(relayEnv);
  let context;
  let closedAt = 0;
  const pass = {
    exited: run.exited.then((code) => {
      pass.endedAt = Date.now();
      return code;
    }),
    endedAfterMs: () => pass.endedAt - closedAt,
    async close() {
      await context?.close();
      context = null;
      closedAt = Date.now();
    },
  };
  try {
    const launch = await prefix.edgeLaunch();
    onLaunch?.(launch);
    context = await browser.newContext({ viewport: { width: 900, height: 680 }, locale: 'zh-CN' });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e));
    page.on('dialog', (d) => d.accept());
    await page.goto(launch.url);
    await page.locator('.version', { hasText: 'v0.1.7' }).waitFor({ timeout: 30000 });
    await page.locator('#key').fill(KEY);
    await page.locator('#key').press('Enter');
    await settle(page, '第 2 步');
    await page.getByRole('heading', { name: '第 2 步：识别成功' }).waitFor();
    await button(page, '下一步').click();
    await settle(page, heading);
    for (const name of clients) await page.getByLabel(name, { exact: true }).check();
    await button(page, '下一步').click();
    await settle(page, '第 4 步：确认要修改的文件');
    await write(page);
    await page.getByRole('heading', { name: '配置完成' }).waitFor({ timeout: 30000 });
    pass.page = page;
    pass.diagnostics = await page.evaluate(() => window.app.Diagnostics());
    assert.ok(!(await page.locator('body').innerText()).includes(KEY), 'the key shown on the page');
    assert.deepEqual(errors, []);
    return pass;
  } catch (e) {
    await pass.close();
    run.child.kill('SIGKILL');
    throw e;
  }
}

// From the finish page, the same key once more on the domestic line (the
// one-client flow of an OpenAI key): a second run to restore.
export async function writeAgainOnCn(page) {
  await button(page, '配置另一个 Key').click();
  await page.locator('#key').fill(KEY);
  await page.locator('#key').press('Enter');
  await settle(page, '第 2 步');
  await page.locator('.line-card', { hasText: '国内专线' }).click();
  await button(page, '下一步').click();
  await settle(page, '第 3 步');
  await button(page, '下一步').click();
  await settle(page, '第 4 步：确认要修改的文件');
  await button(page, '备份并写入').click();
  await page.getByRole('heading', { name: '配置完成' }).waitFor({ timeout: 30000 });
}

// Restores from the finish page, run by run, until no backup is left;
// afterEach(i) is called after the i-th restore. Yields how many it took.
export async function restoreAll(page, afterEach = () => {}) {
  let runs = 0;
  for (let more = true; more && runs < 5;) {
    await button(page, '恢复原配置').click();
    await page.locator('.toast', { hasText: '已恢复原配置' }).waitFor({ timeout: 30000 });
    more = (await page.getByText('还有更早的备份', { exact: false }).count()) > 0;
    await page.locator('.toast').waitFor({ state: 'detached' });
    afterEach(++runs);
  }
  assert.equal(await page.evaluate(() => window.app.HasBackup()), false, 'a backup left');
  return runs;
}
