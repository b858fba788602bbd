// Every screen at the window's smallest and default size, in each language and both themes: a screenshot of each
// for looking at, and the layout rules that a user notices at once when they break.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serverAndBrowser, screenshotFolder, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

const OUT = screenshotFolder('layout');
const SIZES = [[760, 560], [1040, 720]];
const LANGS = ['en', 'de', 'it', 'ru'];
const THEMES = ['light', 'dark'];

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));


const finding = (id, ok, summary, over = {}) => ({ id, ok, summary, ...over });
const history = [
  { run_id: '2026-03-03T08:00:00Z-a', category: 'audio', status: 'fixed', summary: 'The speaker was muted and is on again.', findings: [finding('a.m', true, 'Speaker unmuted', { before_ok: false })],
    actions: [{ fix: 'unmute', status: 'applied', summary: 'Unmuted the speaker' }], steps_for_user: [] },
  { run_id: '2026-03-02T10:00:00Z-b', category: 'printer', status: 'healthy', summary: 'The printer is ready.', findings: [], actions: [] },
  { run_id: '2026-02-20T10:00:00Z-c', category: 'internet', status: 'failed', summary: 'The router did not answer.', findings: [], actions: [] }
];
const flagged = [
  { category: 'internet', root_cause: 'wifi.off', title: 'Wi-Fi is switched off', summary: 'Wi-Fi was turned off on this computer.', maybe_deliberate: true },
  { category: 'camera', root_cause: 'camera.blocked', title: 'The camera is blocked', summary: 'Apps may not use the camera.' }
];
const RESULTS = {
  fixed: { status: 'fixed', run_id: '2026-03-04T09:00:00Z-f', category: 'slow', summary: 'Two start-up apps were turned off.', details: 'They started with Windows.',
    findings: [finding('s.1', true, 'Start-up apps turned off', { before_ok: false })],
    actions: [{ fix: 'startup_off', status: 'applied', summary: 'Turned off Photo Studio at start-up' }, { fix: 'startup_off', status: 'applied', summary: 'Turned off Game Launcher at start-up' }] },
  failed: { status: 'failed', run_id: '2026-03-04T09:01:00Z-g', category: 'printer', summary: 'The printer driver would not start.',
    findings: [finding('p.1', false, 'The printer driver stops at once'), ...[1, 2, 3, 4, 5].map((i) => finding('p.ok' + i, true, 'Check ' + i + ' was fine'))],
    actions: [{ fix: 'spooler_restart', status: 'applied', summary: 'Restarted the print queue' }] },
  confirm: { status: 'needs_user', run_id: 'r-c', category: 'slow', summary: 'An app is using the whole processor.', findings: [finding('s.cpu', false, 'Photo Studio uses 98% of the processor')],
    needs_user: { kind: 'confirm_close_app', prompt: 'Close the app Photo Studio? Unsaved pictures in it would be lost.' }, actions: [] },
  password: { status: 'needs_user', run_id: 'r-p', category: 'internet', summary: 'The Wi-Fi needs its password.', findings: [],
    needs_user: { kind: 'wifi_password', prompt: 'Type the password of the Wi-Fi "Home"' }, actions: [] },
  solo: { status: 'needs_user', needs_user: null, assist: true, run_id: 'r-s', category: 'pointer', summary: 'The touchpad is switched off in Settings.',
    steps_for_user: ['Open {ui:settings} Settings.', 'Choose Bluetooth & devices, then Touchpad.', 'Turn on {ui:switch} Touchpad.'], findings: [], actions: [] },
  healthy: { status: 'healthy', run_id: 'r-h', category: 'internet', summary: 'The internet is fine', tips: ['Move closer to the router.', 'Restart the router once a month.'],
    findings: [finding('speed.result', true, 'Speed measured', { evidence: { down_mbps: 48.2, latency_ms: 21 } }),
      finding('router.info', true, 'Router answered', { evidence: { wifi: { signal: 62, band: '5', channel: 36 }, seen: { crowd: 14, crowded: true } } })], actions: [] },
  reboot: { status: 'needs_reboot', run_id: 'r-r', category: 'audio', summary: 'The sound driver was updated.', findings: [],
    actions: [{ fix: 'driver', status: 'applied', summary: 'Updated the sound driver' }] },
  notyourfault: { status: 'not_your_fault', run_id: 'r-n', category: 'internet', summary: 'Your internet provider has a fault in your area.',
    steps_for_user: ['Wait an hour and try again.', 'Call your internet provider.'], findings: [finding('isp', false, 'The provider does not answer')], actions: [] }
};

/** The layout faults of the screen on view, as readable lines. */
async function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const shown = (e) => e.getClientRects().length > 0;
    const label = (e) => (e.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 50);
    if (document.documentElement.scrollWidth > innerWidth) faults.push('the window scrolls sideways');
    for (const e of document.querySelectorAll('button, h1, h2, label, strong, kbd, .nav span, .health-text, .key, .value, select, p')) {
      if (shown(e) && e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'auto') faults.push('overflows: ' + label(e));
    }
    // A footer's primary button never ends up alone on a line of its own below the others.
    for (const f of document.querySelectorAll('.footer')) {
      const items = [...f.querySelectorAll(':scope > button, :scope > .tell, :scope > .buttons > button')].filter(shown);
      const lines = new Map();
      for (const b of items) {
        const top = Math.round(b.getBoundingClientRect().top);
        lines.set(top, [...(lines.get(top) ?? []), b]);
      }
      if (lines.size > 1)
        for (const line of lines.values())
          if (line.length === 1 && line[0].classList.contains('primary')) faults.push('footer button alone on a line: ' + label(line[0]));
    }
    // A tile is as tall as what it holds: one in a row with a taller flagged tile does not stretch empty.
    for (const box of document.querySelectorAll('.tiles:not(.extra) > .tile-box')) {
      const shownHeight = box.getBoundingClientRect().height;
      box.style.alignSelf = 'start';
      const ownHeight = box.getBoundingClientRect().height;
      box.style.alignSelf = '';
      if (shownHeight > ownHeight + 1) faults.push(`tile stretched empty: ${label(box)} (${Math.round(shownHeight)} for ${Math.round(ownHeight)})`);
    }
    // Tile labels break only between words or at a hyphenation point.
    for (const s of document.querySelectorAll('.tile strong')) {
      const text = s.firstChild;
      if (!text || text.nodeType !== 3) continue;
      let top = null;
      for (let i = 0; i < text.length; i++) {
        const r = document.createRange();
        r.setStart(text, i);
        r.setEnd(text, i + 1);
        const rect = [...r.getClientRects()].find((x) => x.width > 0);
        if (!rect) continue;
        // The character after a soft hyphen may still measure on the first line, so look two back.
        if (top !== null && rect.top > top + 2 && !/[\s\u00ad-]/.test(text.data.slice(Math.max(0, i - 2), i))) faults.push('tile label breaks mid-word: ' + text.data);
        top = rect.top;
      }
    }
    // The describe box ends at the pane's bottom edge, and nothing of the page shows through or under it.
    const box = document.querySelector('form.describe');
    const pane = document.querySelector('main.pane');
    if (box && pane) {
      const b = box.getBoundingClientRect();
      if (Math.abs(b.bottom - pane.getBoundingClientRect().bottom) > 1) faults.push('describe box does not reach the bottom of the pane');
      const visible = (e) => {
        let r = e.getBoundingClientRect();
        let top = r.top;
        let bottom = r.bottom;
        for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
          if (getComputedStyle(a).overflowY === 'visible') continue;
          const c = a.getBoundingClientRect();
          top = Math.max(top, c.top);
          bottom = Math.min(bottom, c.bottom);
        }
        return { top, bottom, left: r.left, right: r.right };
      };
      for (const e of pane.querySelectorAll('button, a, input, h1, h2, .tile-box, li')) {
        if (box.contains(e) || !shown(e)) continue;
        const v = visible(e);
        if (v.bottom > v.top && v.bottom > b.top + 1 && v.top < b.bottom - 1 && v.right > b.left && v.left < b.right)
          faults.push('the describe box covers: ' + label(e));
      }
    }
    // Settings: whatever follows a row's label starts at the same place in every row (the value column).
    const starts = [...document.querySelectorAll('.group .row > .key')].map((k) => k.nextElementSibling).filter((e) => e && shown(e))
      .map((e) => Math.round(e.getBoundingClientRect().left));
    if (starts.length && Math.max(...starts) - Math.min(...starts) > 1) faults.push('settings values out of their column: ' + [...new Set(starts)].join('/'));
    for (const row of document.querySelectorAll('.group .row')) {
      const r = row.getBoundingClientRect();
      for (const c of row.querySelectorAll(':scope > button, :scope > .select'))
        if (c.getBoundingClientRect().right > r.right + 1) faults.push('control leaves its row: ' + label(c));
    }
    // A choice's text ends clear of the arrow beside it.
    for (const s of document.querySelectorAll('select')) {
      if (!shown(s)) continue;
      const arrow = s.parentElement?.querySelector('.arrow');
      const cs = getComputedStyle(s);
      const probe = document.createElement('span');
      probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font:' + cs.font;
      probe.textContent = s.selectedOptions[0]?.text ?? '';
      document.body.append(probe);
      const textEnd = s.getBoundingClientRect().left + parseFloat(cs.borderLeftWidth) + parseFloat(cs.paddingLeft) + probe.getBoundingClientRect().width;
      probe.remove();
      if (!arrow || textEnd + 4 > arrow.getBoundingClientRect().left) faults.push('choice touches its arrow: ' + probe.textContent);
    }
    // Scrollbars stay slim.
    const probe = document.createElement('div');
    probe.style.cssText = 'position:absolute;visibility:hidden;overflow:scroll;width:100px;height:60px';
    document.body.append(probe);
    const bar = probe.offsetWidth - probe.clientWidth;
    probe.remove();
    if (bar > 8) faults.push(`scrollbars are ${bar}px wide`);
    return faults;
  });
}

for (const [width, height] of SIZES) {
  for (const theme of THEMES) {
    for (const lang of LANGS) {
      test(`every screen at ${width}x${height}, ${theme}, ${lang}`, async () => {
        const p = await openPage(browser, server.origin, {
          storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix', 'tinkerly.theme': theme, 'tinkerly.locale': lang },
          answers: {
            ...BASE_ANSWERS,
            status: { ...STATUS, flagged, account: { email: 'ada.lovelace@example.org', plan: 'free', used: 12, limit: 50, resets: '2026-04-01', upgrade_url: 'https://tinkerly.example/upgrade' } },
            prefs: { auto_brightness: true, warn_bluetooth: true, share_chats: false, dismissed: [{ category: 'bluetooth', root_cause: 'bt.off', title: 'Bluetooth is off' }] },
            first_scan: { run_id: '2026-03-04T08:00:00Z-q', status: 'needs_user', category: 'first_scan', summary: 'Found two things',
              findings: [finding('a.m', false, 'Muted', { evidence: { category: 'audio' } }), finding('b', false, 'Bluetooth off', { evidence: { category: 'bluetooth', maybe_deliberate: true } })] },
            history,
            save_report: 'C:\\Users\\ada\\Downloads\\tinkerly-report-2026-03-04T09-00-00Z-f.pdf'
          }
        });
        p.page.setDefaultTimeout(5000);
        await p.page.setViewportSize({ width, height });
        await settle(p, async () => (await p.names()).includes('history'), 'start-up');
        await settle(p, async () => (await p.page.locator('[data-first-check]').count()) === 1, 'first-check banner');
        await p.page.evaluate(() => document.fonts.ready);
        const faults = [];
        const shot = async (name) => {
          await p.page.waitForTimeout(260);
          for (const f of await layoutFaults(p.page)) faults.push(`${name}: ${f}`);
          await p.page.screenshot({ path: join(OUT, `${width}x${height}-${theme}-${lang}-${name}.png`) });
        };
        const home = async () => {
          await p.page.locator('[data-page=fix]').click();
          await settle(p, async () => (await p.page.locator('.tiles').count()) > 0, 'fix home');
        };
        const runTile = async (tile, result) => {
          await p.page.evaluate((r) => (window.__answers.run = r), result);
          await p.page.locator(`[data-tile=${tile}]`).click();
          await settle(p, async () => (await p.page.locator('.tiles').count()) === 0 && (await p.page.locator('.run [data-stop]').count()) === 0, 'result of ' + tile);
        };

        await shot('home');
        await p.page.evaluate(() => (window.__answers.run = { __hold: true }));
        await p.page.locator('[data-tile=slow]').click();
        await settle(p, async () => (await p.page.locator('[data-stop]').count()) === 1, 'working');
        await p.page.evaluate(() => {
          const ch = window.__held[0].args.onProgress;
          for (const step of ['Looking at start-up apps', 'Measuring the disk', 'Checking for updates']) ch.onmessage({ step });
        });
        await shot('working');
        await p.page.evaluate((r) => window.__held[0].resolve(r), RESULTS.fixed);
        await settle(p, async () => (await p.page.locator('[data-done]').count()) === 1, 'fixed');
        await p.page.locator('[data-save]').click();
        await settle(p, async () => (await p.page.locator('[data-reveal]').count()) === 1, 'saved');
        await shot('fixed');
        for (const [tile, name] of [['printer', 'failed'], ['slow', 'confirm'], ['internet', 'password'], ['pointer', 'solo'], ['speed', 'healthy'], ['audio', 'reboot'], ['internet', 'notyourfault']]) {
          await home();
          await runTile(tile, RESULTS[name]);
          await shot(name);
        }
        await home();
        await p.page.evaluate(() => (window.__failures.run = 'service closed the connection'));
        await p.page.locator('[data-tile=audio]').click();
        await settle(p, async () => (await p.page.locator('[data-run-tone=bad]').count()) === 1, 'error');
        await p.page.evaluate(() => delete window.__failures.run);
        await shot('error');

        await p.page.locator('[data-page=past]').click();
        await settle(p, async () => (await p.page.locator('details[data-run]').count()) === 3, 'history');
        await p.page.locator('details[data-run] summary').first().click();
        await shot('history');
        await p.page.locator('[data-page=settings]').click();
        await settle(p, async () => (await p.page.locator('[data-pref=warn_bluetooth]').count()) === 1, 'settings');
        await shot('settings');
        await p.page.locator('[data-page=chat]').click();
        await shot('chat');
        await p.page.locator('[data-page=settings]').click();
        await p.page.locator('[data-show-tour]').click();
        await settle(p, async () => (await p.page.locator('[role=dialog]').count()) === 1, 'tour');
        await shot('tour');

        assert.deepEqual(faults, []);
        assert.deepEqual(await p.clean(), []);
        await p.page.close();
      });
    }
  }
}
