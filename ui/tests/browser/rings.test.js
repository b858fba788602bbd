// Keyboard focus is always in sight: Tab goes round the fix page, Settings, the report dialog and the tour, and
// at every stop the focused control draws a ring that nothing clips and that goes round the whole control (a
// flagged tile's card with its problem and buttons). The round comes back to where it started without a stop
// outside the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serverAndBrowser, openPage, settle, screenshotFolder, BASE_ANSWERS, STATUS } from './harness.js';

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));
const OUT = screenshotFolder('rings');

const flagged = [
  { category: 'bluetooth', root_cause: 'bluetooth.off', title: 'Bluetooth is off', summary: 'Bluetooth is switched off.', maybe_deliberate: true },
  { category: 'camera', root_cause: 'camera.blocked', title: 'The camera is blocked', summary: 'An app keeps the camera.' }
];
const history = [{ run_id: '2026-03-05T10:00:00Z-a', category: 'audio', status: 'fixed', summary: 'The sound is back.',
  findings: [{ id: 'audio.muted', ok: true, before_ok: false, summary: 'Sound was muted' }], actions: [] }];
const firstScan = { status: 'healthy', run_id: 'fs1', findings: [{ id: 'audio.muted', ok: false, summary: 'Sound is muted', evidence: { category: 'audio' } }] };
const account = { email: 'ana@example.com', plan: 'free', used: 3, limit: 50, resets: '2026-04-01' };
const prefs = { auto_brightness: false, warn_bluetooth: true, share_chats: false, dismissed: [{ category: 'printer', root_cause: 'printer.paused', title: 'The printer is paused' }] };

const open = (lang, script = {}) =>
  openPage(browser, server.origin, {
    ...script,
    storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'fix', 'tinkerly.locale': lang, ...(script.storage ?? {}) },
    answers: { ...BASE_ANSWERS, history, prefs, ...(script.answers ?? {}) }
  });

// In the page: what is wrong with the focus ring of the focused element, or null. The ring is the element's own
// outline or box shadow, or one an ancestor draws for it; it must enclose the element's card and lie inside
// every box that clips its content.
function ringFault() {
  const el = document.activeElement;
  if (!el || el === document.body) return 'nothing has the focus';
  const name = `${el.tagName.toLowerCase()} "${(el.textContent || el.getAttribute('aria-label') || '').trim().slice(0, 30)}"`;
  // How far the ring reaches out of the element's box, or null without one. A box shadow counts only on the
  // element itself (a dialog's own shadow is no ring); the parent may draw the ring as an outline.
  const drawn = (e, own) => {
    const cs = getComputedStyle(e);
    const width = parseFloat(cs.outlineWidth);
    const visible = (c) => !/rgba\(.*,\s*0\)$|transparent/.test(c);
    if (cs.outlineStyle !== 'none' && width > 0 && visible(cs.outlineColor)) return Math.max(0, parseFloat(cs.outlineOffset) + width);
    if (own && cs.boxShadow !== 'none') return 0;
    return null;
  };
  let owner = el;
  let grow = drawn(el, true);
  if (grow === null && el.parentElement) [owner, grow] = [el.parentElement, drawn(el.parentElement, false)];
  if (grow === null) return `${name}: no ring`;
  const around = (r) => ({ left: r.left - grow, top: r.top - grow, right: r.right + grow, bottom: r.bottom + grow });
  const ring = around(owner.getBoundingClientRect());
  const card = (el.matches('.tile-box > .tile') ? el.parentElement : el).getBoundingClientRect();
  if (card.left < ring.left - 1 || card.top < ring.top - 1 || card.right > ring.right + 1 || card.bottom > ring.bottom + 1)
    return `${name}: the ring covers only part of it`;
  // The ring round the focused element itself must be in view (a card taller than its scroller shows part of it).
  const seen = around(el.getBoundingClientRect());
  for (let a = owner.parentElement; a && a !== document.documentElement; a = a.parentElement) {
    const cs = getComputedStyle(a);
    if (cs.overflowX === 'visible' && cs.overflowY === 'visible') continue;
    const box = a.getBoundingClientRect();
    const inside = { left: box.left + a.clientLeft, top: box.top + a.clientTop };
    const clip = { ...inside, right: inside.left + a.clientWidth, bottom: inside.top + a.clientHeight };
    if (seen.left < clip.left - 0.5 || seen.top < clip.top - 0.5 || seen.right > clip.right + 0.5 || seen.bottom > clip.bottom + 0.5)
      return `${name}: the ring is cut off by ${a.tagName.toLowerCase()}.${[...a.classList].join('.')}`;
  }
  return null;
}

/** Tabs (or Shift+Tabs) from the current focus until it is back where it started; the fault of every stop. */
async function goRound(p, key = 'Tab', max = 60) {
  await p.page.evaluate(() => {
    for (const e of document.querySelectorAll('[data-round-start]')) e.removeAttribute('data-round-start');
    document.activeElement?.setAttribute('data-round-start', '');
  });
  const faults = [];
  for (let i = 0; i < max; i++) {
    await p.page.keyboard.press(key);
    const fault = await p.page.evaluate(ringFault);
    if (fault) faults.push(fault);
    if (await p.page.evaluate(() => document.activeElement?.hasAttribute('data-round-start'))) return { faults, stops: i + 1 };
  }
  return { faults: [...faults, `${key} never came back to where it started`], stops: max };
}

const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');
const frames = (p) => p.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

test('the fix page and Settings: every Tab stop shows a whole ring, and the round has no stop outside the page', async () => {
  const p = await open('en', { answers: { status: { ...STATUS, account, flagged }, first_scan: firstScan } });
  await ready(p);
  await settle(p, async () => (await p.page.locator('[data-first-check]').count()) === 1 && (await p.page.locator('[data-noticed]').count()) === 1, 'fix home');
  for (const key of ['Tab', 'Shift+Tab']) {
    const { faults, stops } = await goRound(p, key);
    assert.deepEqual(faults, [], `fix page, ${key}`);
    assert.ok(stops >= 15, `fix page, ${key}: ${stops} stops`);
  }
  await p.page.locator('[data-page=settings]').click();
  await settle(p, async () => (await p.page.locator('[data-account] [data-delete]').count()) === 1, 'settings');
  await p.page.locator('[data-licenses]').click();
  await settle(p, async () => (await p.page.locator('[data-licenses]').getAttribute('aria-expanded')) === 'true', 'licences shown');
  await p.page.locator('[data-licenses]').focus();
  for (const key of ['Tab', 'Shift+Tab']) {
    const { faults, stops } = await goRound(p, key);
    assert.deepEqual(faults, [], `settings, ${key}`);
    assert.ok(stops >= 12, `settings, ${key}: ${stops} stops`);
  }
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('the report dialog and the tour: every stop of their rounds shows a ring', async () => {
  const p = await open('en', { answers: { report_problem: { run_ids: ['2026-03-05T10:00:00Z-a'], system: { os: 'Windows 11' } } } }, );
  await ready(p);
  await p.page.locator('[data-page=past]').click();
  await p.page.locator('[data-run] > summary').click();
  await p.page.locator('[data-run] [data-report]').click();
  const dialog = p.page.getByRole('dialog');
  await settle(p, async () => (await dialog.locator('summary').count()) === 1, 'preview');
  for (const open of [false, true]) {
    if (open) await dialog.locator('summary').click();
    for (const key of ['Tab', 'Shift+Tab']) {
      const { faults, stops } = await goRound(p, key);
      assert.deepEqual(faults, [], `report dialog${open ? ' with its text' : ''}, ${key}`);
      assert.equal(stops, open ? 5 : 4, `report dialog${open ? ' with its text' : ''}, ${key}`);
    }
  }
  await p.page.keyboard.press('Escape');
  await p.page.locator('[data-page=settings]').click();
  await p.page.locator('[data-show-tour]').click();
  const tour = p.page.locator('[data-tour]');
  // Language chips, the share switch, the brightness and Bluetooth questions and the tray offer, one step after another.
  for (const kind of ['language', 'share', 'brightness', 'bluetooth', 'tray']) {
    for (let i = 0; i < 12 && (await tour.getAttribute('data-tour')) !== kind; i++) await p.page.locator('[data-tour] [data-next]').click();
    assert.equal(await tour.getAttribute('data-tour'), kind);
    await frames(p);
    await p.page.locator('[data-tour] button').first().focus();
    const { faults } = await goRound(p);
    assert.deepEqual(faults, [], `tour step ${kind}`);
    if (kind === 'brightness' || kind === 'bluetooth') await p.page.locator('[data-tour] .secondary:not([data-back])').click();
  }
  assert.deepEqual(await p.clean(), []);
  await p.page.close();
});

test('screens: the flagged tile\'s ring and the report dialog\'s focused Send, in every language', async () => {
  for (const lang of ['en', 'it', 'de', 'ru']) {
    const p = await open(lang, { answers: { status: { ...STATUS, flagged }, report_problem: { run_ids: ['2026-03-05T10:00:00Z-a'] } } });
    await p.page.setViewportSize({ width: 1040, height: 720 });
    await ready(p);
    await settle(p, async () => (await p.page.locator('[data-tile=bluetooth]').count()) === 1, 'tiles');
    await p.page.locator('[data-tile=bluetooth]').focus();
    await p.page.keyboard.press('Shift+Tab');
    await p.page.keyboard.press('Tab');
    assert.equal(await p.page.evaluate(() => document.activeElement?.getAttribute('data-tile')), 'bluetooth');
    assert.equal(await p.page.evaluate(ringFault), null, lang);
    await p.page.evaluate(() => document.fonts.ready);
    await p.page.screenshot({ path: join(OUT, `flagged-tile-${lang}.png`) });
    await p.page.locator('[data-page=past]').click();
    await p.page.locator('[data-run] > summary').click();
    await p.page.locator('[data-run] [data-report]').click();
    const dialog = p.page.getByRole('dialog');
    await settle(p, async () => (await dialog.locator('summary').count()) === 1, 'preview');
    await p.page.keyboard.press('Shift+Tab');
    assert.equal(await p.page.evaluate(() => document.activeElement?.hasAttribute('data-report-send')), true, lang);
    assert.equal(await p.page.evaluate(ringFault), null, lang);
    await p.page.screenshot({ path: join(OUT, `report-send-${lang}.png`) });
    assert.deepEqual(await p.clean(), []);
    await p.page.close();
  }
});
