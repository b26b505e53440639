// From process start to step 1 rendered with the key field focused, in the
// browser harness: the program started with QUELTO_SETUP_BROWSER=none, the
// already running Chromium sent to the printed URL. Prints each run and the
// median; exits 1 when the median is over the target. Then one wizard pass
// (OpenAI key to the finish page) shows, per operation, how long after the
// bridge's answer arrived (the request's responseEnd) the page changed.
//   node e2e/wizard/start-bench.mjs [RUNS] [TARGET_MS]
import { launch } from './lib/browser.mjs';
import { startRelay, startProgram, Sandbox } from './lib/program.mjs';

const runs = Number(process.argv[2] || 10);
const target = Number(process.argv[3] || 1000);
const browser = await launch();
const relay = await startRelay('demo');
const relay2 = await startRelay('openai');
const times = [];
try {
  for (let i = 0; i < runs; i++) {
    const box = new Sandbox();
    const context = await browser.newContext({ viewport: { width: 900, height: 680 } });
    const page = await context.newPage();
    const program = await startProgram(box, relay.env);
    await page.goto(program.url);
    await page.waitForFunction(
      () =>
        document.activeElement &&
        document.activeElement.id === 'key' &&
        document.querySelector('.panel h1') !== null,
      null,
      { polling: 'raf' },
    );
    const ms = Number(process.hrtime.bigint() - program.started) / 1e6;
    times.push(ms);
    console.log(`run ${i + 1}: ${ms.toFixed(1)} ms`);
    await context.close();
    await program.stop();
    box.remove();
  }
} finally {
  await browser.close();
  await relay.stop();
}
// One pass with the render delay of each answer.
{
  const b = await launch();
  const box = new Sandbox();
  const program = await startProgram(box, relay2.env);
  const context = await b.newContext({ viewport: { width: 900, height: 680 } });
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.__mutations = [];
    new MutationObserver(() => window.__mutations.push(performance.now())).observe(document, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
  });
  try {
    await page.goto(program.url);
    await page.waitForFunction(() => document.querySelector('.version'));
    await page.locator('#key').fill('sk-demo-0123456789abcdef');
    await page.locator('#key').press('Enter');
    for (const heading of [
      '第 2 步：识别成功',
      '第 3 步：将为你配置 Codex',
      '第 4 步：确认要修改的文件',
      '配置完成',
    ]) {
      await page.getByRole('heading', { name: heading }).waitFor();
      await page.waitForFunction(() => !document.querySelector('.busy'));
      if (heading !== '配置完成') await page.locator('.btn.primary').click();
    }
    await page.waitForTimeout(100);
    const delays = await page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .filter((e) => e.name.includes('/api/'))
        .map((e) => {
          const next = window.__mutations.find((t) => t >= e.responseEnd);
          return [e.name.replace(/^.*\/api\//, ''), next === undefined ? null : next - e.responseEnd];
        }),
    );
    for (const [name, d] of delays)
      console.log(`render after ${name}: ${d === null ? 'no change' : d.toFixed(1) + ' ms'}`);
  } finally {
    await context.close();
    await program.stop();
    box.remove();
    await b.close();
    await relay2.stop();
  }
}

const sorted = [...times].sort((a, b) => a - b);
const mid =
  sorted.length % 2
    ? sorted[(sorted.length - 1) / 2]
    : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
console.log(
  `median of ${runs}: ${mid.toFixed(1)} ms (target ≤ ${target} ms), min ${sorted[0].toFixed(1)}, max ${sorted.at(-1).toFixed(1)}`,
);
process.exit(mid <= target ? 0 : 1);
