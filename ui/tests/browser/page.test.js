import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serverAndBrowser, screenshotFolder, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

const OUT = screenshotFolder();
let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const seen = { 'tinkerly.tourSeen': '1' };
const open = (script = {}, path) =>
  openPage(browser, server.origin, { ...script, answers: { ...BASE_ANSWERS, ...(script.answers ?? {}) } }, path);

const heading = (p) => p.page.locator('#pane-heading').innerText();

test('boots and makes its start-up calls in order with their arguments', async () => {
  const p = await open({ storage: { ...seen, 'tinkerly.locale': 'de' } });
  await settle(p, async () => (await p.names()).includes('history'), 'history');
  const calls = await p.calls();
  const order = ['plugin:app|version', 'version_info', 'window_effect', 'set_locale', 'status', 'prefs', 'first_scan', 'history'];
  const names = calls.map((c) => c.cmd).filter((n) => order.includes(n));
  assert.deepEqual(names, order);
  assert.deepEqual(calls.find((c) => c.cmd === 'set_locale').args, { locale: 'de' });
  const tray = calls.find((c) => c.cmd === 'set_tray');
  assert.deepEqual(tray.args, { state: 'ok', tooltip: 'Tinkerly: Alles sieht gut aus', labels: ['Tinkerly öffnen', 'Internet reparieren', 'Beenden'], still: false });
  const root = await p.page.evaluate(() => ({
    os: document.documentElement.dataset.os,
    effect: document.documentElement.dataset.effect,
    lang: document.documentElement.lang,
    material: document.documentElement.hasAttribute('data-material')
  }));
  assert.deepEqual(root, { os: 'windows', effect: 'none', lang: 'de', material: true });
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('outside the application the page makes no calls and shows the helper not running', async () => {
  const p = await open({ storage: seen, noIpc: true });
  await p.page.locator('[data-page="settings"]').click();
  await settle(p, async () => (await p.page.locator('[data-helper]').innerText()) === 'Not running', 'helper state');
  assert.equal(await p.page.evaluate(() => document.documentElement.hasAttribute('data-material')), false);
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

const flagged = { category: 'internet', root_cause: 'dns', title: 'The internet is slow to answer', summary: 'The DNS server is not answering.' };
for (const [name, storage, status, page, focusFlag] of [
  ['first launch', {}, { ...STATUS, assistant: 'sign_in_required' }, 'chat', false],
  ['a flagged problem', { ...seen, 'tinkerly.lastPage': 'past' }, { ...STATUS, flagged: [flagged] }, 'fix', true],
  ['offline', { ...seen, 'tinkerly.lastPage': 'past' }, { ...STATUS, assistant: 'offline' }, 'fix', false],
  ['a stored last page', { ...seen, 'tinkerly.lastPage': 'past' }, STATUS, 'past', false]
]) {
  test(`start page for ${name}`, async () => {
    const p = await open({ storage, answers: { status } });
    await settle(p, async () => (await p.names()).includes('history'), 'history');
    if (name === 'first launch') {
      assert.equal(await p.page.locator('[role=dialog]').count(), 1);
      await p.page.locator('[data-skip]').click();
    }
    await settle(p, async () => (await p.page.locator('[aria-current=page]').getAttribute('data-page')) === page, page);
    if (focusFlag)
      await settle(p, () => p.page.evaluate(() => document.activeElement?.hasAttribute('data-flagged-tile')), 'focus on flagged tile');
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  });
}

test('navigation moves the focus to the heading and remembers the page', async () => {
  const p = await open({ storage: seen });
  await settle(p, async () => (await p.names()).includes('history'), 'history');
  for (const [id, title] of [['past', 'Past fixes'], ['settings', 'Settings'], ['fix', 'What do you need help with?'], ['chat', 'Ask Tinkerly']]) {
    await p.page.locator(`[data-page="${id}"]`).click();
    assert.equal(await heading(p), title);
    assert.equal(await p.page.evaluate(() => document.activeElement?.id), 'pane-heading');
    assert.equal(await p.page.evaluate(() => localStorage.getItem('tinkerly.lastPage')), id);
  }
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('switching language re-sends set_locale, refreshes and relabels the tray', async () => {
  const p = await open({ storage: { ...seen, 'tinkerly.lastPage': 'settings' } });
  await settle(p, async () => (await p.names()).includes('history'), 'history');
  await p.page.evaluate(() => (window.__calls.length = 0));
  await p.page.locator('#lang').selectOption('ru');
  await settle(p, async () => (await p.names()).includes('history'), 'history again');
  const calls = await p.calls();
  const names = calls.map((c) => c.cmd).filter((n) => ['set_locale', 'status', 'history'].includes(n));
  assert.deepEqual(names, ['set_locale', 'status', 'history']);
  assert.deepEqual(calls.find((c) => c.cmd === 'set_locale').args, { locale: 'ru' });
  assert.deepEqual(calls.find((c) => c.cmd === 'set_tray').args.labels, ['Открыть Tinkerly', 'Починить интернет', 'Выйти']);
  assert.equal(await heading(p), 'Настройки');
  assert.equal(await p.page.evaluate(() => document.documentElement.lang), 'ru');
  assert.equal(await p.page.evaluate(() => localStorage.getItem('tinkerly.locale')), 'ru');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('core events: service-event, tray-open, tray-fix and window-closed', async () => {
  const p = await open({
    storage: { ...seen, 'tinkerly.lastPage': 'past' },
    answers: { run: { __steps: [{ step: 'Checking Wi-Fi' }], result: { status: 'fixed', summary: 'Wi-Fi is back.', run_id: '20260101T000000Z-1' } } }
  });
  await settle(p, async () => (await p.names()).includes('history'), 'history');
  await p.emit('service-event', { event: 'flagged', ...flagged });
  await settle(p, async () => (await p.page.locator('button.health').count()) === 1, 'health indicator');
  assert.match(await p.page.locator('button.health').innerText(), /Tinkerly noticed a problem/);
  const tray = (await p.calls()).filter((c) => c.cmd === 'set_tray').at(-1);
  assert.equal(tray.args.state, 'problem');
  assert.equal(tray.args.tooltip, 'Tinkerly noticed a problem');

  await p.page.evaluate(() => (window.__calls.length = 0));
  await p.emit('tray-open', null);
  await settle(p, async () => (await p.page.locator('[aria-current=page]').getAttribute('data-page')) === 'fix', 'fix page');
  await settle(p, async () => (await p.names()).includes('status'), 'status after tray-open');

  await p.emit('service-event', { event: 'cleared', category: 'internet' });
  await settle(p, async () => (await p.page.locator('button.health').count()) === 0, 'flag cleared');

  await p.emit('tray-fix', 'internet');
  await settle(p, async () => (await heading(p)) === 'The internet works again', 'run result');
  const run = (await p.calls()).find((c) => c.cmd === 'run');
  assert.deepEqual(run.args, { params: { category: 'internet' }, onProgress: '[channel]' });

  await p.emit('window-closed', null);
  await settle(p, async () => (await p.names()).includes('forget_chats'), 'forget_chats');
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

for (const theme of ['light', 'dark']) {
  for (const lang of ['en', 'ru']) {
    test(`frame in ${theme}, ${lang}: screenshot, nothing overflows`, async () => {
      const status = { ...STATUS, flagged: [{ ...flagged, maybe_deliberate: true }, { ...flagged, root_cause: 'wifi', title: 'Wi-Fi' }] };
      const p = await open({ storage: { ...seen, 'tinkerly.theme': theme, 'tinkerly.locale': lang }, answers: { status } });
      await settle(p, async () => (await p.names()).includes('history'), 'history');
      for (const page of ['fix', 'settings']) {
        await p.page.locator(`[data-page="${page}"]`).click();
        await p.page.evaluate(() => document.fonts.ready);
        const over = await p.page.evaluate(() =>
          [...document.querySelectorAll('button, h1, h2, dt, dd, .nav span, .health-text')]
            .filter((e) => e.scrollWidth > e.clientWidth + 1)
            .map((e) => e.textContent?.trim().slice(0, 60))
        );
        assert.deepEqual(over, [], `overflowing on ${page}`);
        await p.page.screenshot({ path: join(OUT, `frame-${page}-${theme}-${lang}.png`) });
      }
      assert.equal(await p.page.evaluate(() => document.documentElement.dataset.theme), theme);
      assert.deepEqual(await p.clean(), []);
      await p.page.close();
    });
  }
}

for (const [name, init, shown] of [
  ['Russian text', 'window.__TINKERLY_OVERLAY = "Tinkerly работает. Нажмите Esc, чтобы вернуть управление.";', 'Tinkerly работает. Нажмите Esc, чтобы вернуть управление.'],
  ['markup characters', 'window.__TINKERLY_OVERLAY = "<b>a</b> & b";', '<b>a</b> & b'],
  ['missing', '', 'Tinkerly is working.'],
  ['empty', 'window.__TINKERLY_OVERLAY = "";', 'Tinkerly is working.']
]) {
  test(`overlay banner: ${name}`, async () => {
    const page = await browser.context.newPage();
    const problems = [];
    page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    if (init) await page.addInitScript(init);
    await page.goto(server.origin + '/overlay.html');
    assert.equal(await page.locator('#t').innerText(), shown);
    assert.equal(await page.locator('#t b').count(), 0);
    // One inline style, allowed by the nonce the server put in; no stylesheet to fetch.
    assert.equal(await page.locator('style[nonce]').count(), 1);
    assert.equal(await page.locator('link[rel=stylesheet]').count(), 0);
    assert.equal(await page.locator('#t').evaluate((e) => getComputedStyle(e).borderRadius), '14px');
    assert.deepEqual(problems, []);
    await page.close();
  });
}
