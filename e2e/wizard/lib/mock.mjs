// Serves the wizard page from frontend/dist on a made-up origin inside the
// browser (Playwright routes, no server), with a stand-in for the host's
// /bridge.js: window.app forwards every operation to the test's handlers,
// which answer with views, throw to reject, and may wait.
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot } from './browser.mjs';

export const ORIGIN = 'http://wizard.test';
const dist = path.join(repoRoot, 'frontend', 'dist');
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.ico': 'image/x-icon',
};

const bridgeScript = `
window.app = new Proxy({}, {
  get(_, name) {
    if (typeof name !== 'string' || name === 'then') return undefined;
    return async (...args) => {
      const r = await fetch('/api/' + name, { method: 'POST', body: JSON.stringify(args) });
      const body = await r.json();
      if (!r.ok) throw new Error(body.error);
      return body.result;
    };
  },
});`;

// openMock(browser, handlers, size): a page on step 1 (Init answered unless
// handlers.Init waits). calls lists every operation as [name, args].
export async function openMock(browser, handlers, size = { width: 900, height: 680 }) {
  const context = await browser.newContext({
    viewport: { width: size.width, height: size.height },
    locale: 'zh-CN',
  });
  const page = await context.newPage();
  const calls = [];
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e));
  const offsite = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(`${ORIGIN}/`)) offsite.push(r.url());
  });
  await page.route(`${ORIGIN}/**`, async (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === '/bridge.js') {
      return route.fulfill({ status: 200, contentType: 'text/javascript', body: bridgeScript });
    }
    if (url.pathname.startsWith('/api/')) {
      const name = url.pathname.slice(5);
      const args = JSON.parse(route.request().postData() || '[]');
      calls.push([name, args]);
      const handler = handlers[name];
      if (!handler)
        return route.fulfill({
          status: 404,
          contentType: 'application/json',
          body: JSON.stringify({ error: 'no handler ' + name }),
        });
      try {
        const result = await handler(...args);
        return route.fulfill({
          status: 200,
          contentType: 'application/json',
          body: JSON.stringify({ result: result === undefined ? null : result }),
        });
      } catch (e) {
        return route.fulfill({
          status: 500,
          contentType: 'application/json',
          body: JSON.stringify({ error: e.message }),
        });
      }
    }
    const file = path.join(dist, url.pathname === '/' ? 'index.html' : url.pathname);
    if (!file.startsWith(dist) || !fs.existsSync(file)) return route.fulfill({ status: 404, body: '' });
    return route.fulfill({
      status: 200,
      contentType: types[path.extname(file)] || 'application/octet-stream',
      body: fs.readFileSync(file),
    });
  });
  await page.goto(`${ORIGIN}/`);
  return { page, context, calls, pageErrors, offsite, names: () => calls.map(([n]) => n) };
}
