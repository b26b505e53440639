// The Windows program under Wine for a user whose profile folder has Chinese
// characters and a space in its name (C:\users\测试 用户, USERPROFILE,
// APPDATA and LOCALAPPDATA below it), in a prefix of its own: Codex found in
// npm's folder there, its CRLF config.toml merged with the catalog path
// written into it, backed up and restored byte for byte.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './lib/browser.mjs';
import { startRelay } from './lib/program.mjs';
import { WinePrefix, buildWindows, checkGolden, wineMissing } from './lib/wine.mjs';
import { KEY, wizardPass, restoreAll } from './lib/wine-pass.mjs';

const skip = wineMissing() || false;
const USER = '测试 用户';
let browser, prefix, relay;

before(async () => {
  if (skip) return;
  buildWindows();
  browser = await launch();
  relay = await startRelay('openai');
  prefix = new WinePrefix('wizard-prefix-cn', USER);
  await prefix.start();
});
after(async () => {
  await browser?.close();
  await relay?.stop();
  await prefix?.stop();
});

test(
  'a profile named 测试 用户: detection, writing, the catalog path, backup and restore',
  { skip },
  async () => {
    prefix.clean();
    // What Notepad leaves: CRLF lines, the user's comment and a project table.
    prefix.write(
      '.codex/config.toml',
      '# 我的设置\r\nmodel = "o3"\r\n\r\n[projects.\'C:\\Users\\测试 用户\\代码\']\r\ntrust_level = "trusted"\r\n',
    );
    prefix.write('AppData/Roaming/npm/codex.cmd', '@echo codex-cli 0.130.0\r\n');
    const before = prefix.snapshot();
    const pass = await wizardPass(browser, prefix, relay.env, {
      clients: [],
      heading: '第 3 步：将为你配置 Codex',
    });
    try {
      const g = checkGolden(prefix, before, 'profile-cn');
      assert.deepEqual(g.changed, g.golden);
      assert.deepEqual(g.mismatches, []);
      const toml = prefix.read('.codex/config.toml');
      assert.ok(
        toml.includes('model_catalog_json = "C:\\\\users\\\\测试 用户\\\\.codex\\\\codex-models.json"\r\n'),
        toml,
      );
      assert.ok(toml.startsWith('# 我的设置\r\n'), 'the comment and the CRLF lines kept');

      const diag = pass.diagnostics;
      assert.match(
        diag,
        /^  Codex：已检测到 0\.130\.0 C:\\users\\测试 用户\\AppData\\Roaming\\npm\\codex\.cmd/m,
      );
      assert.match(diag, /^备份目录：C:\\users\\测试 用户\\\.quelto-setup\\backups\\\S+$/m);
      assert.ok(!diag.includes(KEY));

      await restoreAll(pass.page);
      assert.deepEqual(prefix.snapshot(), before, 'restored byte for byte');
    } finally {
      await pass.close();
    }
    assert.equal(await pass.exited, 0);
  },
);
