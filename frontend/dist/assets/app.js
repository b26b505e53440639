// The setup wizard: five steps over the operations of the program's bound
// object `app` (defined by the host's /bridge.js, one async function per
// operation). The page keeps one state record and re-renders everything from
// it on every change; every decision is the program's, the page only orders
// the steps, pre-selects clients and masks the key on screen.
(function () {
  'use strict';

  // Used when Init has not answered (yet).
  const KEYS_PAGE_URL = 'https://quelto.com/keys';
  const KEY_PREFIX = 'sk-';
  const TOAST_MS = 2500;
  // How long the controls of a newly shown panel ignore presses: the second
  // click of a double click must not land on what appeared under it.
  const GUARD_MS = 400;

  const STEP_NAMES = ['粘贴 Key', '识别', '检查客户端', '写入配置', '完成'];
  const LINE_REMARKS = {
    default: '平时开着代理（梯子）的选这个',
    cn: '不开代理（梯子）也能稳定连接',
  };

  const state = {
    step: 1,
    key: '',
    showKey: false,
    busy: '',
    error: '',
    line: '',
    clients: [],
    picked: [],
    model: '',
    runningApps: [],
    toast: '',
    // A short note on the panel (for example why the wizard went back a step).
    notice: '',
    // Why client detection failed, when it did.
    detectError: '',
    init: null,
    identity: null,
    prepared: null,
    applied: null,
    restoreResult: null,
  };

  const root = document.getElementById('root');
  // Install-help sections the user opened; kept open across re-renders.
  const openHelp = new Set();
  // "查看改动" of the plan on screen: the answers by change index, and which
  // are unfolded. Both go with the plan.
  let diffs = {};
  const openDiffs = new Set();

  // ------------------------------------------------------------ helpers

  // An address the program sends with Init, or the built-in one until Init
  // has answered.
  function initURL(name, fallback) {
    return (state.init && state.init[name]) || fallback;
  }

  function esc(value) {
    return String(value === null || value === undefined ? '' : value)
      .replace(/&/g, '&amp;')
      .replace(/</g, '&lt;')
      .replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;');
  }

  // A path or URL as code that wraps only after a separator, never inside a
  // name ("claude-code" stays whole); the copied text is unchanged.
  function pathCode(text) {
    const parts = String(text === null || text === undefined ? '' : text).split(/([\\/])/);
    const html = parts
      .map((part, i) => (i % 2 ? `${esc(part)}<wbr>` : part ? `<span class="seg">${esc(part)}</span>` : ''))
      .join('');
    return `<code class="path">${html}</code>`;
  }

  // A text of the program's client records: the parts between backticks
  // are code; everything is escaped.
  function codeText(text) {
    return String(text === null || text === undefined ? '' : text)
      .split('`')
      .map((part, i) => (i % 2 ? `<code>${esc(part)}</code>` : esc(part)))
      .join('');
  }

  // Views may send an empty list as null.
  function list(value) {
    return Array.isArray(value) ? value : [];
  }

  function maskKey(text) {
    const chars = Array.from(text);
    if (chars.length <= 12) return '*'.repeat(chars.length);
    return chars.slice(0, 6).join('') + '******' + chars.slice(-4).join('');
  }

  function errorText(err) {
    if (err && typeof err.message === 'string' && err.message) return err.message;
    return String(err || '操作失败');
  }

  async function call(name, ...args) {
    const bridge = window.app;
    if (!bridge || typeof bridge[name] !== 'function') {
      throw new Error('页面和程序之间的连接没有建立，请关闭窗口后重新打开本程序。');
    }
    return bridge[name](...args);
  }

  function update(patch) {
    Object.assign(state, patch);
    render();
  }

  // A pass is one key's way through the wizard: it begins with "下一步" on
  // step 1 and with "配置另一个 Key". Every call of the wizard's operations
  // goes through ask(), belongs to the pass it was made in and shows its busy
  // text while it runs; an answer (or failure) that arrives for an older pass
  // never settles, so nothing of it reaches the page.
  let pass = 0;
  function newPass() {
    pass += 1;
    state.busy = '';
  }

  function ask(name, args, busy) {
    const mine = pass;
    if (busy) update({ busy: busy });
    const settle = (fn) => (value) => {
      if (mine !== pass) return new Promise(() => {});
      if (busy) state.busy = '';
      return fn(value);
    };
    return call(name, ...(args || [])).then(
      settle((v) => v),
      settle((err) => {
        throw err;
      }),
    );
  }

  // The side bar's restore link follows the disk after every write and restore.
  async function refreshBackup() {
    try {
      const has = await call('HasBackup');
      update({ init: Object.assign({}, state.init || {}, { hasBackup: !!has }) });
    } catch (_) {
      /* keeps what it showed */
    }
  }

  let toastSeq = 0;
  function showToast(text) {
    const seq = ++toastSeq;
    update({ toast: text });
    setTimeout(() => {
      if (seq === toastSeq) update({ toast: '' });
    }, TOAST_MS);
  }

  function supportedIds() {
    return list(state.identity && state.identity.clients).map((c) => c.id);
  }

  function clientInfo(id) {
    return state.clients.find((c) => c && c.id === id) || null;
  }

  // The program's records of every client (Init), in the order it lists
  // them: what the page says about each client and the facts it acts on.
  function clientRecords() {
    return list(state.init && state.init.clients).filter((r) => r && r.id);
  }

  // Until Init has answered, a client of the key is known by its name alone.
  function clientRecord(id) {
    const r = clientRecords().find((x) => x.id === id);
    if (r) return r;
    const option = list(state.identity && state.identity.clients).find((c) => c && c.id === id);
    return { id: id, name: option ? option.name : id };
  }

  // What offering the client in this key's group means (the record's entry
  // for the group).
  function groupRecord(id) {
    const platform = state.identity && state.identity.platform;
    return list(clientRecord(id).groups).find((g) => g && g.group === platform) || {};
  }

  function lineByKey(key) {
    return list(state.identity && state.identity.lines).find((l) => l.key === key) || null;
  }

  function chosenLineAvailable() {
    const line = lineByKey(state.line);
    return !!(line && line.available);
  }

  // Init says whether user variables can be written here (only Windows).
  function userEnvWritable() {
    return !state.init || state.init.userEnv !== false;
  }

  function isGemini() {
    return !!(state.identity && state.identity.platform === 'gemini');
  }

  // ------------------------------------------------------------ actions

  const actions = {
    'toggle-key': () => update({ showKey: !state.showKey }),

    paste: async () => {
      const key = await call('ReadClipboardKey');
      if (key) {
        keyTouched = true;
        update({ key: key, error: '' });
      } else showToast('剪贴板里没有找到 Key，请到网站复制后再点');
    },

    'open-keys': () => call('OpenURL', initURL('keysPageURL', KEYS_PAGE_URL)),

    open: (el) => {
      const url = el.getAttribute('data-url');
      if (url) return call('OpenURL', url);
      return undefined;
    },

    identify: identify,
    'back-key': () => update({ step: 1, error: '' }),
    'to-clients': detectClients,
    'back-identify': () => update({ step: 2 }),
    prepare: prepare,
    'back-clients': () => update({ step: 3, error: '' }),
    apply: apply,
    restore: restore,
    diff: toggleDiff,

    // A variable this computer cannot store: its whole setting, for the
    // user to set by hand (the program fills in the key).
    'copy-change': async (el) => {
      try {
        await call('CopyChangeValue', Number(el.getAttribute('data-index')));
        showToast('已复制到剪贴板');
      } catch (err) {
        showToast(errorText(err));
      }
    },

    'copy-diag': async () => {
      try {
        await call('CopyDiagnostics');
        showToast('诊断信息已复制，发给客服即可（Key 已打码）');
      } catch (err) {
        showToast(errorText(err));
      }
    },

    'copy-text': async (el) => {
      const text = el.hasAttribute('data-text') ? el.getAttribute('data-text') : el.textContent;
      try {
        await call('CopyText', text);
        showToast('已复制到剪贴板');
      } catch (err) {
        showToast(errorText(err));
      }
    },

    restart: () => {
      newPass();
      update({
        step: 1,
        identity: null,
        prepared: null,
        applied: null,
        restoreResult: null,
        line: '',
        model: '',
        error: '',
        notice: '',
        picked: [],
        runningApps: [],
      });
    },
  };

  async function identify() {
    const key = state.key.trim();
    if (!key) {
      update({ step: 1, error: '请先粘贴 Key' });
      return;
    }
    newPass();
    Object.assign(state, {
      step: 2,
      error: '',
      notice: '',
      identity: null,
      line: '',
      model: '',
      prepared: null,
      applied: null,
      restoreResult: null,
      runningApps: [],
    });
    const view = await ask('Identify', [key], '正在检查 Key 和两条线路…');
    update({
      identity: view,
      line: (view && view.selectedLine) || '',
      model: (view && view.geminiDefault) || '',
    });
  }

  async function detectClients() {
    Object.assign(state, { step: 3, error: '', notice: '', detectError: '' });
    const mine = pass;
    let clients;
    let failure = '';
    try {
      clients = list(await ask('DetectClients', [], '正在检测本机已安装的客户端…'));
    } catch (err) {
      failure = errorText(err);
    }
    // Pre-selection and the cards read Init's client records and its word on
    // user variables: a slow Init (its update check) must answer first.
    await initAnswered;
    if (mine !== pass) return;
    if (failure) {
      // Nothing is known about what is installed: say so, offer to try
      // again, and still let the user pick (configuring needs no client).
      update({ clients: [], picked: preselect([]), detectError: failure });
      return;
    }
    update({ clients: clients, picked: preselect(clients) });
  }

  // Which clients start ticked: the only one; else what is installed (for a
  // Gemini key never Codex, whose present setup it would replace). This
  // choice is the page's own (the program only checks what is picked), so
  // it names the clients it weighs.
  function preselect(clients) {
    let ids = supportedIds();
    if (ids.length === 1) return ids.slice();
    // A client configured through user variables is never ticked where they
    // cannot be written.
    if (!userEnvWritable()) ids = ids.filter((id) => !clientRecord(id).userEnv);
    const installed = (id) => clients.some((c) => c && c.id === id && c.installed);
    if (isGemini()) {
      let picked = ids.filter((id) => id !== 'codex' && installed(id));
      if (!picked.length) picked = ids.filter((id) => id === 'gemini' || id === 'antigravity');
      if (!picked.length) picked = ids.filter((id) => id !== 'codex');
      return picked;
    }
    const picked = ids.filter(installed);
    return picked.length ? picked : ids.slice();
  }

  function togglePick(id, on) {
    const set = new Set(state.picked);
    if (on) set.add(id);
    else set.delete(id);
    update({ picked: supportedIds().filter((x) => set.has(x)) });
  }

  async function prepare() {
    if (!state.picked.length) {
      showToast('请至少选择一个');
      return;
    }
    Object.assign(state, { step: 4, error: '', notice: '', prepared: null, applied: null, runningApps: [] });
    diffs = {};
    openDiffs.clear();
    const view = await ask('Prepare', [state.picked.slice(), state.line, state.model], '正在生成配置…');
    update({ prepared: view });
  }

  // Unfolds or folds what one change will write; asks the program once.
  async function toggleDiff(el) {
    const i = Number(el.getAttribute('data-index'));
    if (openDiffs.has(i)) {
      openDiffs.delete(i);
      update({});
      return;
    }
    openDiffs.add(i);
    const plan = state.prepared;
    if (!diffs[i]) {
      update({});
      let view;
      try {
        view = await ask('ChangeDiff', [i]);
      } catch (err) {
        view = { ok: false, error: errorText(err) };
      }
      if (state.prepared !== plan) return;
      diffs[i] = view || { ok: false, error: '没有拿到改动内容' };
    }
    update({});
  }

  async function apply() {
    state.error = '';
    const running = list(await ask('RunningApps', [], '正在检查…'));
    if (running.length) {
      update({ runningApps: running });
      return;
    }
    state.runningApps = [];
    const view = await ask('Apply', [], '正在备份并写入…');
    if (!view || !view.ok) {
      const blocking = list(view && view.runningApps);
      update({
        runningApps: blocking,
        error: blocking.length ? '' : (view && view.error) || '',
        applied: view,
      });
      return;
    }
    const patch = { applied: view, restoreResult: null, step: 5 };
    if (list(view.written).length) patch.init = Object.assign({}, state.init || {}, { hasBackup: true });
    update(patch);
    refreshBackup();
  }

  async function restore() {
    // Restoring goes back one write: say so when it is not this pass's.
    let question = '确定把配置恢复成本程序修改之前的样子吗？';
    if (!(state.applied && list(state.applied.written).length)) {
      question += '\n\n这次还没有写入任何文件，恢复的是更早一次写入之前的配置。';
    }
    if (!window.confirm(question)) return;
    const view = await ask('Restore', [], '正在恢复…');
    refreshBackup();
    if (list(view && view.runningApps).length) {
      update({});
      window.alert(view.error);
      return;
    }
    // Files were put back (perhaps only some): the plan on screen no longer
    // describes them and must be made again before anything is written.
    const touched = !!(
      view &&
      (view.ok ||
        list(view.restored).length ||
        list(view.removed).length ||
        String(view.error || '').startsWith('恢复失败'))
    );
    if (touched) {
      const patch = { prepared: null, applied: null, runningApps: [], restoreResult: view };
      if (state.step === 4) {
        Object.assign(patch, {
          step: 3,
          error: '',
          notice: '已恢复原配置，刚才生成的配置作废了；要写入，请再点「下一步」重新生成。',
        });
      }
      if (state.step !== 5 && !(view && view.ok)) patch.error = view.error;
      Object.assign(state, patch);
    }
    update({});
    if (view && view.ok) {
      update({ init: Object.assign({}, state.init || {}, { hasBackup: !!view.more }) });
      showToast('已恢复原配置');
      // Outside the finish page nothing else shows the result: say where
      // each file edited after our write was saved before restoring over it.
      const kept = list(view.keptEdits);
      if (kept.length && state.step !== 5) window.alert(kept.join('\n'));
    } else {
      showToast((view && view.error) || '恢复失败');
    }
  }

  async function perform(act, el) {
    const fn = actions[act];
    if (!fn) return;
    try {
      await fn(el);
    } catch (err) {
      update({ busy: '', error: errorText(err) });
    }
  }

  // ------------------------------------------------------------ press guard

  // A click (or key press) acts only on a panel that has been on screen for
  // GUARD_MS, and a pointer click only when its press began on it: until then
  // the panel's controls are disabled, so the second click of a double click,
  // or a press begun on the panel before, does nothing.
  let shownSig = '';
  let shownAt = 0;
  let pressAt = -1;
  let guardTimer = 0;

  function panelSignature() {
    const h = root.querySelector('.panel h1');
    // A busy text on the button does not make a new panel.
    const primary = Array.from(root.querySelectorAll('.panel .btn.primary')).map(
      (b) => b.getAttribute('data-act') + ':' + b.getAttribute('data-label'),
    );
    return `${state.step}|${h ? h.textContent : ''}|${primary.join(',')}`;
  }

  function holdPanel() {
    const sig = panelSignature();
    const now = performance.now();
    if (sig !== shownSig) {
      shownSig = sig;
      shownAt = now;
    }
    const fresh = shownAt === now;
    const left = GUARD_MS - (now - shownAt);
    if (left <= 0) return fresh;
    root.querySelectorAll('.panel button:not([disabled]), .panel select:not([disabled])').forEach((el) => {
      el.disabled = true;
      el.setAttribute('data-held', '');
    });
    // Check boxes and line cards would turn grey when disabled: they only
    // stop taking the pointer.
    const panel = root.querySelector('.panel');
    if (panel) panel.classList.add('holding');
    clearTimeout(guardTimer);
    guardTimer = setTimeout(() => {
      root.querySelectorAll('[data-held]').forEach((el) => {
        el.disabled = false;
        el.removeAttribute('data-held');
      });
      const held = root.querySelector('.panel.holding');
      if (held) held.classList.remove('holding');
    }, left);
    return fresh;
  }

  function pressBeganBeforePanel() {
    return pressAt < shownAt;
  }

  // ------------------------------------------------------------ rendering

  function button(act, label, opts) {
    const o = opts || {};
    const cls = o.primary ? 'btn primary' : o.link ? 'btn-link' : 'btn';
    const attrs = [`type="button"`, `class="${cls}"`, `data-act="${act}"`, `data-label="${esc(label)}"`];
    if (o.url) attrs.push(`data-url="${esc(o.url)}"`);
    if (o.text !== undefined) attrs.push(`data-text="${esc(o.text)}"`);
    if (o.index !== undefined) attrs.push(`data-index="${o.index}"`);
    if (o.expanded !== undefined) attrs.push(`aria-expanded="${o.expanded ? 'true' : 'false'}"`);
    if (o.disabled || (state.busy && !o.always)) attrs.push('disabled');
    // The button that started the running operation carries its busy text.
    if (o.spin && state.busy) {
      attrs.push('aria-busy="true"');
      return `<button ${attrs.join(' ')}><span class="spinner" aria-hidden="true"></span>${esc(state.busy)}</button>`;
    }
    return `<button ${attrs.join(' ')}>${esc(label)}</button>`;
  }

  // Warnings of the last render: one that is new is announced like an error
  // (an inserted role="alert" is read out; the panel is rebuilt on every
  // change, so a live region inside it would always be new).
  let lastWarnings = new Set();
  let warnings = new Set();
  function alertBox(kind, html) {
    let role = '';
    if (kind === 'error') role = ' role="alert"';
    if (kind === 'warning') {
      warnings.add(html);
      role = lastWarnings.has(html) ? ' role="status"' : ' role="alert"';
    }
    return `<div class="alert ${kind}"${role}>${html}</div>`;
  }

  function busyBox() {
    if (!state.busy) return '';
    return `<div class="busy" role="status"><span class="spinner" aria-hidden="true"></span>${esc(state.busy)}</div>`;
  }

  function pageError() {
    return (
      (state.notice ? alertBox('info', esc(state.notice)) : '') +
      (state.error ? alertBox('error', esc(state.error)) : '')
    );
  }

  function actionsRow(...buttons) {
    return `<div class="actions">${buttons.join('')}</div>`;
  }

  function heading(text) {
    return `<h1 tabindex="-1">${esc(text)}</h1>`;
  }

  function renderSide() {
    const items = STEP_NAMES.map((name, i) => {
      const n = i + 1;
      const cls = n < state.step ? 'done' : n === state.step ? 'current' : 'todo';
      const mark = n < state.step ? '✓' : String(n);
      const current = n === state.step ? ' aria-current="step"' : '';
      return `<li class="${cls}"${current}><span class="num" aria-hidden="true">${mark}</span>${esc(name)}</li>`;
    }).join('');
    const init = state.init;
    const restoreLink =
      init && init.hasBackup && state.step !== 5 ? button('restore', '恢复原配置', { link: true }) : '';
    const version = init && init.version ? `<div class="version">v${esc(init.version)}</div>` : '';
    return `<aside class="side">
  <div class="brand"><div class="brand-name">quelto</div><div class="brand-sub">配置助手</div></div>
  <ol class="steps">${items}</ol>
  <div class="side-foot">${restoreLink}${button('copy-diag', '复制诊断信息', { link: true, always: true })}${version}</div>
</aside>`;
  }

  function renderTop() {
    const init = state.init;
    if (!init) return '';
    let html = '';
    if (init.homeError) html += alertBox('error', esc(init.homeError));
    const up = init.update;
    if (up && up.available) {
      html += `<div class="banner">有新版本 ${esc(up.latest)}。${button('open', '去下载', { link: true, url: up.download_url, always: true })}</div>`;
    }
    return html;
  }

  function renderStep1() {
    const type = state.showKey ? 'text' : 'password';
    return `${heading('第 1 步：粘贴你的 quelto Key')}
<p>quelto 的 Key 以 <code>${esc(KEY_PREFIX)}</code> 开头，在 quelto 网站的「API 密钥」页面创建和复制。</p>
<label class="field-label" for="key">quelto Key</label>
<div class="key-row">
  <input id="key" type="${type}" placeholder="${esc(KEY_PREFIX)}…" autocomplete="off" autocapitalize="off" spellcheck="false" aria-describedby="key-help">
  ${button('toggle-key', state.showKey ? '隐藏' : '显示', { always: true })}
  ${button('paste', '从剪贴板粘贴')}
</div>
${pageError()}
<div class="help" id="key-help">
  <h2>不知道 Key 在哪？</h2>
  <ol>
    <li>打开 quelto 网站并登录；</li>
    <li>打开「API 密钥」页面，还没有 Key 的话先新建一个；</li>
    <li>复制 Key，回到这里点「从剪贴板粘贴」。</li>
  </ol>
  ${button('open-keys', '打开 quelto 密钥页面', { link: true, always: true })}
</div>
${actionsRow(button('identify', '下一步', { primary: true }))}`;
  }

  function factsBlock(view) {
    const rows = [
      ['Key', `<code>${esc(maskKey(state.key))}</code>`],
      ['分组类型', esc(view.groupText)],
      ['可用模型', `${esc(view.modelCount)} 个`],
    ];
    if (view.balance) rows.push(['余额', esc(view.balance)]);
    return facts(rows);
  }

  function facts(rows) {
    return `<dl class="facts">${rows.map(([k, v]) => `<dt>${esc(k)}</dt><dd>${v}</dd>`).join('')}</dl>`;
  }

  function boldNames(names) {
    const b = names.map((n) => `<strong>${esc(n)}</strong>`);
    if (b.length < 2) return b.join('');
    return b.slice(0, -1).join('、') + ' 和 ' + b[b.length - 1];
  }

  function lineSection(view) {
    const lines = list(view.lines);
    if (!view.lineChoice) {
      const line = lines.find((l) => l.key === view.selectedLine);
      if (!line) return '';
      let html = `<h2>线路</h2><div class="line-single"><div class="line-name">${esc(line.name)}</div>
<div class="line-url">${pathCode(line.url)}</div>`;
      if (view.lineNote) html += `<div class="line-note">${esc(view.lineNote)}</div>`;
      if (line.plus) html += `<div class="line-pricing plus">${esc(line.pricing)}</div>`;
      html += `<div class="line-latency">这台电脑实测响应 ${esc(line.latency)}</div></div>`;
      return html;
    }
    const cards = lines
      .filter((l) => !l.denied)
      .map((l) => {
        const chosen = l.available && l.key === state.line;
        const cls = ['line-card', chosen ? 'chosen' : '', l.available ? '' : 'unavailable'].join(' ').trim();
        const radio = `<input type="radio" name="line" data-line="${esc(l.key)}"${chosen ? ' checked' : ''}${l.available && !state.busy ? '' : ' disabled'}>`;
        const status = l.available
          ? `<div class="line-latency">这台电脑实测响应 ${esc(l.latency)}</div>`
          : `<div class="line-down">这台电脑现在连不上，暂时不能选</div>`;
        return `<label class="${cls}">
  <div class="line-head">${radio}<span class="line-name">${esc(l.name)}</span></div>
  <div class="line-url">${pathCode(l.url)}</div>
  <div class="line-pricing${l.plus ? ' plus' : ''}">${esc(l.pricing)}</div>
  <div class="line-remark">${esc(LINE_REMARKS[l.key] || '')}</div>
  ${status}
</label>`;
      })
      .join('');
    const chosen = lineByKey(state.line);
    const tip = chosen && chosen.tip ? alertBox('warning', esc(chosen.tip)) : '';
    return `<h2>选择线路</h2>
<p class="hint">两条线路用的是同一个 Key、同一批模型，区别只在怎么连过来和倍率。以后想换，重新运行本程序即可。</p>
<div class="line-cards" role="radiogroup" aria-label="选择线路">${cards}</div>${tip}`;
  }

  function renderStep2() {
    const view = state.identity;
    if (state.busy || !view) {
      let html = heading('第 2 步：识别') + busyBox();
      if (!state.busy && state.error) {
        html +=
          pageError() +
          actionsRow(button('back-key', '返回修改 Key'), button('identify', '重试', { primary: true }));
      }
      return html;
    }
    if (!view.ok) {
      return (
        heading('第 2 步：识别') +
        alertBox('error', esc(view.error)) +
        pageError() +
        actionsRow(button('back-key', '返回修改 Key'), button('identify', '重试', { primary: true }))
      );
    }
    const clients = list(view.clients);
    if (!clients.length) {
      return (
        heading('第 2 步：识别结果') +
        factsBlock(view) +
        alertBox('error', esc(view.unsupportedReason)) +
        '<p class="hint">点左下角「复制诊断信息」发给客服，客服会帮你手动配置。</p>' +
        pageError() +
        actionsRow(button('copy-diag', '复制诊断信息', { always: true }), button('back-key', '换一个 Key'))
      );
    }
    const names = clients.map((c) => c.name);
    const info =
      names.length >= 2
        ? `这个 Key 是 ${esc(view.group)}，可以配置 ${boldNames(names)}，下一步选择。`
        : `这个 Key 是 ${esc(view.group)}，将为你配置 ${boldNames(names)}。`;
    const warnings = list(view.warnings)
      .map((w) => alertBox('warning', esc(w)))
      .join('');
    return (
      heading('第 2 步：识别成功') +
      factsBlock(view) +
      alertBox('info', info) +
      warnings +
      lineSection(view) +
      pageError() +
      actionsRow(
        button('back-key', '换一个 Key'),
        button('to-clients', '下一步', { primary: true, disabled: !chosenLineAvailable() }),
      )
    );
  }

  // `name`: the client's display name.
  function clientStatus(info, name) {
    if (state.detectError) return '<span class="tag muted">没能检测是否已安装</span>';
    if (info && info.installed) {
      // The forms found (Codex's desktop app and command line), each a tag.
      const kinds = list(info.kinds);
      if (kinds.length)
        return kinds.map((k) => `<span class="tag ok">已检测到 ${esc(name)} ${esc(k)}</span>`).join(' ');
      return `<span class="tag ok">已安装${info.version ? ' ' + esc(info.version) : ''}</span>`;
    }
    return '<span class="tag muted">没有自动找到（不影响配置，装好就能用）</span>';
  }

  function installHelp(info, name) {
    if ((info && info.installed) || state.detectError) return '';
    const tip = info && info.install_tip ? `<p>${esc(info.install_tip)}</p>` : '';
    const link =
      info && info.install_url
        ? button('open', '打开官方安装说明', { link: true, url: info.install_url, always: true })
        : '';
    const id = info ? info.id : name;
    return `<details class="install" data-help="${esc(id)}"${openHelp.has(id) ? ' open' : ''}><summary id="help-${esc(id)}">还没装 ${esc(name)}？查看安装方法</summary>
${tip}${link}<p>如果其实已经装了，可以直接继续，写好的配置照样生效。</p></details>`;
  }

  function modelSection() {
    if (!isGemini()) return '';
    if (state.picked.some((id) => clientRecord(id).takesGeminiModel)) {
      const rec = state.identity.geminiDefault;
      const options = list(state.identity.geminiModels)
        .map(
          (m) =>
            `<option value="${esc(m)}"${m === state.model ? ' selected' : ''}>${esc(m)}${m === rec ? '（推荐）' : ''}</option>`,
        )
        .join('');
      return `<h2><label for="model">默认模型</label></h2>
<select id="model"${state.busy ? ' disabled' : ''}>${options}</select>
<p class="hint">以后想换模型，重新运行本程序，或者启动客户端时用模型参数指定（例如 <code>gemini -m 模型名</code>）。</p>`;
    }
    // No default model is written: the clients of the key that pick their
    // model themselves say how.
    return supportedIds()
      .map((id) => clientRecord(id).modelHint)
      .filter(Boolean)
      .map((hint) => `<p class="hint">${codeText(hint)}</p>`)
      .join('');
  }

  function clientNote(id) {
    const r = clientRecord(id);
    if (r.userEnv && !userEnvWritable() && r.noUserEnvNote) {
      return `<p class="note warn-note">${codeText(r.noUserEnvNote)}</p>`;
    }
    return [r.note, groupRecord(id).note]
      .filter(Boolean)
      .map((note) => `<p class="note">${codeText(note)}</p>`)
      .join('');
  }

  function renderStep3() {
    if (state.busy) return heading('第 3 步：检查客户端') + busyBox();
    const view = state.identity || {};
    const clients = list(view.clients);
    const nextDisabled = !state.picked.length;
    const retry = state.detectError ? button('to-clients', '重试') : '';
    const buttons = actionsRow(
      button('back-identify', '上一步'),
      retry,
      button('prepare', '下一步', { primary: true, disabled: nextDisabled }),
    );
    const failed = state.detectError
      ? alertBox(
          'warning',
          esc(
            `没能检测这台电脑上装了哪些客户端：${state.detectError}。可以点「重试」再检测一次，也可以直接选择要配置的客户端继续。`,
          ),
        )
      : '';
    if (clients.length === 1) {
      const c = clients[0];
      const info = clientInfo(c.id);
      return (
        heading('第 3 步：将为你配置 ' + c.name) +
        `<p>这个 Key 是 ${esc(view.group)}，将为你配置 <strong>${esc(c.name)}</strong>。</p>` +
        failed +
        `<div class="client-single"><div class="client-status">${clientStatus(info, c.name)}</div>${installHelp(info, c.name)}</div>` +
        modelSection() +
        pageError() +
        buttons
      );
    }
    const cards = clients
      .map((c) => {
        const info = clientInfo(c.id);
        const on = state.picked.includes(c.id);
        const box = `<input type="checkbox" id="pick-${esc(c.id)}" data-pick="${esc(c.id)}"${on ? ' checked' : ''}${state.busy ? ' disabled' : ''}>`;
        return `<div class="client-card${on ? ' chosen' : ''}">
  <div class="client-head">${box}<label for="pick-${esc(c.id)}" class="client-name">${esc(c.name)}</label></div>
  <div class="client-status">${clientStatus(info, c.name)}</div>
  ${clientNote(c.id)}${installHelp(info, c.name)}
</div>`;
      })
      .join('');
    const how = clients.length === 2 ? '选一个或两个都选' : '选一个或多个';
    return (
      heading('第 3 步：选择要配置的客户端') +
      `<p>这个 Key 是 ${esc(view.group)}，可以配置下面这些客户端，${how}。</p>` +
      failed +
      `<div class="client-cards">${cards}</div>` +
      modelSection() +
      (state.picked.length ? '' : alertBox('warning', '请至少选择一个。')) +
      pageError() +
      buttons
    );
  }

  function codexBlock(p) {
    if (!p || !p.codexVersionWarning) return '';
    let html = `<strong>${esc(p.codexVersionWarning)}</strong>`;
    if (p.codexUpgradeCommand) {
      html += `<div class="cmd">升级命令：<code>${esc(p.codexUpgradeCommand)}</code> ${button('copy-text', '复制命令', { link: true, text: p.codexUpgradeCommand, always: true })}</div>`;
    }
    if (p.codexStoreURL) {
      html += `<div>${button('open', '打开微软商店更新 ChatGPT 应用', { link: true, url: p.codexStoreURL, always: true })}</div>`;
    }
    return alertBox('warning', html);
  }

  function envWarningBox(p) {
    return p && p.envWarning ? alertBox('warning', `<strong>${esc(p.envWarning)}</strong>`) : '';
  }

  function runningWarning() {
    const names = state.runningApps;
    if (!names.length) return '';
    const joined = esc(names.join('、'));
    return alertBox(
      'warning',
      `<strong>${joined} 正在运行。</strong>` +
        `请把 ${joined} 完全退出（包括屏幕右下角托盘里的图标：右键 → 退出），然后点「我已退出，继续」。` +
        '应用运行时改配置，它退出时可能把旧设置写回去。',
    );
  }

  function diffBlock(i) {
    if (!openDiffs.has(i)) return '';
    const d = diffs[i];
    if (!d) return '<div class="diff-box" aria-busy="true">正在读取改动…</div>';
    if (!d.ok) return `<div class="diff-box">${alertBox('error', esc(d.error))}</div>`;
    const pre = (text) => `<pre class="diff-text">${esc(text)}</pre>`;
    let html = '';
    const lines = list(d.lines);
    if (lines.length) {
      const marks = { '+': 'add', '-': 'del', '~': 'gap', ' ': 'same' };
      html += `<pre class="diff-lines">${lines
        .map((l) => {
          const sign = l.op === '~' ? '' : `${l.op === ' ' ? ' ' : l.op} `;
          return `<span class="d-${marks[l.op] || 'same'}">${esc(sign + l.text)}</span>`;
        })
        .join('')}</pre>`;
    }
    if (d.before) html += `<div class="diff-title">原来的内容</div>${pre(d.before)}`;
    if (d.after)
      html += `<div class="diff-title">${d.before ? '写入后的内容' : '要写入的内容'}</div>${pre(d.after)}`;
    if (d.cut) html += '<p class="hint">内容太长，只显示了一部分。</p>';
    return `<div class="diff-box" id="diff-${i}">${html}</div>`;
  }

  // A skipped variable the user may set by hand gets a copy button.
  function copyButton(c, i) {
    if (!clientRecord(c.client).userEnv || c.mode !== 'skip') return '';
    return ' ' + button('copy-change', '复制', { link: true, index: i, always: true });
  }

  function changeItem(c, i) {
    const neutral = c.mode === 'unchanged' || c.mode === 'skip';
    const notes = list(c.notes)
      .map((n) => `<li>${esc(n)}</li>`)
      .join('');
    const open = openDiffs.has(i);
    const toggle = writes(c)
      ? button('diff', open ? '收起改动' : '查看改动', { link: true, index: i, expanded: open })
      : '';
    return `<li class="change">
  <div class="change-head"><strong>${esc(c.label)}</strong> <span class="tag ${neutral ? 'muted' : 'mode'}">${esc(c.modeText)}</span>${toggle ? ` <span class="change-toggle">${toggle}</span>` : ''}</div>
  <div class="change-path">${pathCode(c.path)}</div>
  ${notes ? `<ul class="change-notes">${notes}</ul>` : ''}${copyButton(c, i) ? `<div class="change-copy">${copyButton(c, i)}</div>` : ''}
  ${diffBlock(i)}
</li>`;
  }

  function writes(c) {
    return c.mode !== 'unchanged' && c.mode !== 'skip';
  }

  function renderStep4() {
    const p = state.prepared;
    if (!p) {
      let html = heading('第 4 步：写入配置') + busyBox();
      // The call itself failed (no view): its text, and a way on.
      if (!state.busy && state.error) {
        html +=
          pageError() +
          actionsRow(button('back-clients', '上一步'), button('prepare', '重试', { primary: true }));
      }
      return html;
    }
    if (!p.ok) {
      return (
        heading('第 4 步：写入配置') +
        alertBox('error', esc(p.error)) +
        pageError() +
        actionsRow(button('back-clients', '上一步'), button('prepare', '重试', { primary: true }))
      );
    }
    const changes = list(p.changes);
    const items = `<ul class="changes">${changes.map(changeItem).join('')}</ul>`;
    // Nothing would be written: no backup, no write, nothing to confirm.
    if (!changes.some(writes)) {
      return (
        heading('第 4 步：没有需要改动的文件') +
        alertBox(
          'info',
          '没有需要改动的文件：所选客户端的配置已经是最新的，或者这次不能改（原因写在下面各项里）。不会备份，也不会写入任何文件。',
        ) +
        items +
        codexBlock(p) +
        envWarningBox(p) +
        pageError() +
        actionsRow(button('back-clients', '上一步'))
      );
    }
    // A plan refused because its files changed (or already written) is made again.
    const replan = state.error.includes('重新生成配置');
    let primary;
    if (replan) primary = button('prepare', '重新生成配置', { primary: true, spin: true });
    else
      primary = button('apply', state.runningApps.length ? '我已退出，继续' : '备份并写入', {
        primary: true,
        spin: true,
      });
    return (
      heading('第 4 步：确认要修改的文件') +
      `<p>只会改动和 quelto 有关的设置，其他内容保持原样。每个要改的文件都会先备份到 ${pathCode(p.backupRoot)}，随时可以恢复。</p>` +
      items +
      codexBlock(p) +
      envWarningBox(p) +
      pageError() +
      runningWarning() +
      actionsRow(button('back-clients', '上一步'), primary)
    );
  }

  // The finish page's note on using a configured client.
  function usageNote(id, p) {
    const r = clientRecord(id);
    if (!r.usage) return '';
    let html = `<strong>${esc(r.usageName || r.name)}</strong>：${codeText(r.usage)}`;
    if (r.upgradeHint && p.codexDesktopUpgradeHint && !p.codexVersionWarning) {
      html += ` ${esc(p.codexDesktopUpgradeHint)}`;
      if (p.codexStoreURL)
        html += ' ' + button('open', '打开微软商店', { link: true, url: p.codexStoreURL, always: true });
    }
    if (r.helpLabel && r.helpURL) {
      html += ' ' + button('open', r.helpLabel, { link: true, url: r.helpURL, always: true });
    }
    return html;
  }

  // What the write did for the picked clients: the changes that left a
  // client (partly) unconfigured, the clients it configured (something
  // written, or already up to date) and those whose files it wrote.
  function outcome(p, a) {
    const written = new Set(list(a.written));
    const changes = list(p.changes);
    const ids = clientRecords().map((r) => r.id);
    for (const id of supportedIds()) if (!ids.includes(id)) ids.push(id);
    const own = (id) => changes.filter((c) => c.client === id);
    return {
      missed: changes.filter((c) => c.mode === 'skip' || (writes(c) && !written.has(c.path))),
      configured: ids.filter((id) => own(id).some((c) => written.has(c.path) || c.mode === 'unchanged')),
      touched: ids.filter((id) => own(id).some((c) => written.has(c.path))),
      count: written.size,
    };
  }

  function missedBox(missed, all) {
    if (!missed.length) return '';
    const items = missed
      .map((c) => {
        const why = list(c.notes).join(' ') || '没有写入';
        return `<li><strong>${esc(c.label)}</strong> ${pathCode(c.path)}：${esc(why)}${copyButton(c, all.indexOf(c))}</li>`;
      })
      .join('');
    return alertBox('warning', `<strong>下面这些没有配置好：</strong><ul class="missed">${items}</ul>`);
  }

  function finishWarnings(p, touched) {
    const changes = list(p.changes).filter((c) => touched.includes(c.client) && writes(c));
    const out = [];
    // A client whose own configuration the group's replaces: only a file
    // that was there before can have been replaced (a created one had no
    // previous configuration to restore).
    for (const id of touched) {
      const note = groupRecord(id).finishNote;
      const replaced = changes.some((c) => c.client === id && (c.mode === 'merge' || c.mode === 'replace'));
      if (note && replaced) out.push(note);
    }
    if (changes.some((c) => list(c.notes).some((n) => String(n).includes('ChatGPT')))) {
      out.push('Codex 原来的 ChatGPT 登录已经换成 quelto 的 Key，需要时可以「恢复原配置」找回。');
    }
    return out.map((w) => alertBox('warning', esc(w))).join('');
  }

  function pathList(title, paths) {
    if (!paths.length) return '';
    return `<h2>${esc(title)}</h2><ul class="paths">${paths.map((x) => `<li>${pathCode(x)}</li>`).join('')}</ul>`;
  }

  function finishButtons() {
    const restore = state.init && state.init.hasBackup ? button('restore', '恢复原配置') : '';
    return actionsRow(
      restore,
      button('copy-diag', '复制诊断信息', { always: true }),
      button('restart', '配置另一个 Key', { primary: true }),
    );
  }

  // The finish page after a restore: what was put back, not the write.
  function renderRestored(r) {
    const kept = list(r.keptEdits)
      .map((k) => alertBox('warning', esc(k)))
      .join('');
    let html;
    if (r.ok) {
      html =
        heading('已恢复原配置') +
        alertBox(
          'success',
          esc(`已恢复到 ${r.when} 之前的配置。`) +
            (r.more ? esc('还有更早的备份，可以再点一次继续恢复。') : ''),
        );
    } else {
      html =
        heading('恢复没有全部完成') +
        alertBox('error', esc(r.error)) +
        '<p>没放回去的文件保持现在的样子；处理好上面说的问题（比如关掉正在用这些文件的程序）后，再点「恢复原配置」，同一份备份会再恢复一次。</p>';
    }
    return (
      html +
      pathList('已放回原样的文件', list(r.restored)) +
      pathList('已删除的文件（本程序新建的）', list(r.removed)) +
      pathList('没有放回去的文件（保持现在的样子）', list(r.notRestored)) +
      kept +
      pageError() +
      busyBox() +
      finishButtons()
    );
  }

  function renderStep5() {
    if (state.restoreResult) return renderRestored(state.restoreResult);
    const p = state.prepared || {};
    const a = state.applied || {};
    const view = state.identity || {};
    const line = lineByKey(state.line);
    const rows = [];
    if (line) {
      rows.push([
        '当前线路',
        `${esc(line.name)} ${pathCode(line.url)}${line.plus ? ' ' + esc(line.pricing) : ''}`,
      ]);
    }
    rows.push(['连通性', esc(`已用这个 Key 从当前线路获取到 ${view.modelCount} 个模型`)]);
    if (p.model) rows.push(['默认模型', `<code>${esc(p.model)}</code>`]);

    const o = outcome(p, a);
    const reopen = o.touched.map(clientRecord);
    const desktopish = reopen.some((r) => r.trayApp);
    const reopenBox = reopen.length
      ? alertBox(
          'info',
          `请把已经打开的 ${esc(reopen.map((r) => r.finishName || r.name).join('、'))} 关掉再重新打开，新配置才会生效；${
            desktopish ? '终端窗口也要重新打开；桌面版要连右下角托盘图标一起退出' : '终端窗口也要重新打开'
          }。`,
        )
      : '';
    const notes = o.configured
      .map((id) => usageNote(id, p))
      .filter(Boolean)
      .map((html) => `<li>${html}</li>`)
      .join('');
    let title = '配置完成';
    if (o.missed.length) title = o.configured.length ? '部分配置完成' : '没有配置好';

    return (
      heading(title) +
      `<p class="lead">已写入 ${esc(o.count)} 项配置（原配置已备份）。</p>` +
      missedBox(o.missed, list(p.changes)) +
      facts(rows) +
      codexBlock(p) +
      envWarningBox(p) +
      reopenBox +
      (notes ? `<h2>怎么用</h2><ul class="usage">${notes}</ul>` : '') +
      finishWarnings(p, o.touched) +
      pageError() +
      busyBox() +
      finishButtons()
    );
  }

  const STEPS = [renderStep1, renderStep2, renderStep3, renderStep4, renderStep5];

  // What identifies the focused control across a re-render.
  function focusSignature(el) {
    if (!el || el === document.body || !root.contains(el)) return null;
    if (el.id) return `#${el.id}`;
    const act = el.getAttribute('data-act');
    if (act && el.hasAttribute('data-index'))
      return `[data-act="${act}"][data-index="${el.getAttribute('data-index')}"]`;
    if (act)
      return `[data-act="${act}"]${el.hasAttribute('data-url') ? `[data-url="${CSS.escape(el.getAttribute('data-url'))}"]` : ''}`;
    if (el.hasAttribute('data-line')) return `[data-line="${CSS.escape(el.getAttribute('data-line'))}"]`;
    return null;
  }

  let renderedStep = 0;
  let shownAlerts = '';
  function render() {
    const active = document.activeElement;
    const keyHadFocus = active && active.id === 'key';
    const signature = keyHadFocus ? null : focusSignature(active);
    const oldMain = root.querySelector('.main');
    const scrolled = oldMain ? oldMain.scrollTop : 0;

    root.innerHTML =
      renderSide() +
      `<main class="main"><div class="content">${renderTop()}<section class="panel step-${state.step}">${STEPS[state.step - 1]()}</section></div></main>` +
      (state.toast ? `<div class="toast" role="status" aria-live="polite">${esc(state.toast)}</div>` : '');

    const keyField = document.getElementById('key');
    if (keyField) keyField.value = state.key;
    const newPanel = holdPanel();
    const main = root.querySelector('.main');
    // The same panel again (a busy state, a toast): it stays where the user
    // scrolled it.
    if (!newPanel && main) main.scrollTop = scrolled;

    const stepChanged = renderedStep !== state.step;
    renderedStep = state.step;
    placeFocus(keyField, keyHadFocus, stepChanged || newPanel, signature);
    showNewAlerts(stepChanged || newPanel);
    lastWarnings = warnings;
    warnings = new Set();
  }

  // Focus goes to the key field on step 1, to the heading of a new panel,
  // else back to the control that had it; never to the page body, so Enter
  // and Tab go on from the panel.
  function placeFocus(keyField, keyHadFocus, fresh, signature) {
    if (keyField && (keyHadFocus || fresh)) {
      keyField.focus();
      const end = keyField.value.length;
      try {
        keyField.setSelectionRange(end, end);
      } catch (_) {
        /* not a text field */
      }
      return;
    }
    if (!fresh && signature) {
      const again = root.querySelector(signature);
      if (again && !again.disabled) {
        again.focus({ preventScroll: true });
        return;
      }
    }
    if (
      fresh ||
      !signature ||
      document.activeElement === document.body ||
      !root.contains(document.activeElement)
    ) {
      const h = root.querySelector('.panel h1');
      if (h) h.focus({ preventScroll: true });
    }
  }

  // An error or warning that appears on the panel on screen (after an
  // action) is scrolled into view; a new panel starts at its top.
  function showNewAlerts(fresh) {
    const alerts = Array.from(root.querySelectorAll('.panel .alert.error, .panel .alert.warning'));
    const sig = alerts.map((a) => a.textContent).join('\n');
    if (sig === shownAlerts) return;
    const before = shownAlerts;
    shownAlerts = sig;
    const first = alerts.find((a) => !before.includes(a.textContent));
    if (!fresh && first && first.scrollIntoView) first.scrollIntoView({ block: 'nearest' });
  }

  // ------------------------------------------------------------ events

  root.addEventListener('click', (event) => {
    const el = event.target.closest('[data-act]');
    if (!el || !root.contains(el) || el.disabled) return;
    event.preventDefault();
    // Only a pointer click has a press to date (detail > 0); a click sent
    // by a key or a screen reader is held back by the disabled controls alone.
    if (el.closest('.panel') && event.detail > 0 && pressBeganBeforePanel()) return;
    perform(el.getAttribute('data-act'), el);
  });

  // When the last pointer press began, for the press guard.
  document.addEventListener(
    'pointerdown',
    () => {
      pressAt = performance.now();
    },
    true,
  );

  // The user typed a key: a late clipboard key from Init must not replace it.
  let keyTouched = false;
  root.addEventListener('input', (event) => {
    if (event.target.id === 'key') {
      keyTouched = true;
      state.key = event.target.value;
    }
  });

  root.addEventListener('keydown', (event) => {
    if (event.target.id === 'key' && event.key === 'Enter' && !event.isComposing) {
      event.preventDefault();
      if (!state.busy && !event.repeat && state.step === 1) perform('identify');
    }
  });

  // "toggle" does not bubble.
  root.addEventListener(
    'toggle',
    (event) => {
      const d = event.target;
      if (!d.hasAttribute || !d.hasAttribute('data-help')) return;
      if (d.open) openHelp.add(d.getAttribute('data-help'));
      else openHelp.delete(d.getAttribute('data-help'));
    },
    true,
  );

  root.addEventListener('change', (event) => {
    const t = event.target;
    if (t.hasAttribute('data-line') && t.checked) update({ line: t.getAttribute('data-line') });
    else if (t.hasAttribute('data-pick')) togglePick(t.getAttribute('data-pick'), t.checked);
    else if (t.id === 'model') update({ model: t.value });
  });

  async function start() {
    render();
    try {
      const info = await call('Init');
      const patch = { init: info || {} };
      // Only onto an untouched field of a wizard that has not moved on.
      if (info && info.clipboardKey && !keyTouched && !state.key && pass === 0 && state.step === 1) {
        patch.key = info.clipboardKey;
      }
      update(patch);
    } catch (err) {
      update({ error: errorText(err) });
    }
  }

  // Settles (never fails) once Init has answered or failed.
  const initAnswered = start();
})();
