// Every screen of sign-in, tour, recover, phone check, updates and the helper dialog at 760x560, in each
// language and theme: nothing may stick out of its box or lie over another control. Screenshots go to out/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serverAndBrowser, screenshotFolder, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

const OUT = screenshotFolder();
let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const answer = (p, cmd, value) => p.page.evaluate(([c, v]) => (window.__answers[c] = v), [cmd, value]);

/** Texts cut by their box, and controls or texts that lie over each other, inside the given layer. */
function faults(layer) {
  const root = layer ? document.querySelector(layer) : document.body;
  if (!root) return ['missing ' + layer];
  const out = [];
  const vw = innerWidth;
  const vh = innerHeight;
  const shown = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden' && !e.closest('[inert]');
  };
  const label = (e) => `${e.tagName.toLowerCase()} "${(e.textContent ?? '').trim().slice(0, 40)}"`;
  const boxes = [...root.querySelectorAll('button, h1, h2, h3, p, code, label, summary, input, .chip, .count, strong')].filter(shown);
  for (const e of boxes) {
    if (getComputedStyle(e).display !== 'inline' && e.scrollWidth > e.clientWidth + 1) out.push('cut: ' + label(e));
    const r = e.getBoundingClientRect();
    if (r.left < -1 || r.right > vw + 1) out.push('outside the window: ' + label(e));
  }
  const card = layer ? root.getBoundingClientRect() : null;
  if (card && (card.top < -1 || card.bottom > vh + 1 || card.left < -1 || card.right > vw + 1) && root.scrollHeight <= root.clientHeight)
    out.push('dialog outside the window');
  const solid = boxes.filter((e) => !e.closest('.footer') && !['label', 'strong'].includes(e.tagName.toLowerCase()));
  for (let i = 0; i < solid.length; i++)
    for (let j = i + 1; j < solid.length; j++) {
      const [a, b] = [solid[i], solid[j]];
      if (a.contains(b) || b.contains(a)) continue;
      const p = a.getBoundingClientRect();
      const q = b.getBoundingClientRect();
      const w = Math.min(p.right, q.right) - Math.max(p.left, q.left);
      const h = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
      if (w > 1 && h > 1) out.push(`overlap: ${label(a)} / ${label(b)}`);
    }
  return out;
}

/** The tour card's height and where its buttons start: the same on every step. */
const tourBox = (p) =>
  p.page.evaluate(() => {
    const card = document.querySelector('[data-tour]');
    return `${Math.round(card.getBoundingClientRect().height)}/${Math.round(card.querySelector('.buttons').getBoundingClientRect().top)}`;
  });

/** Buttons of a block that are hidden under the sticky footer or above the pane's top edge. */
const underFooter = (p, block) =>
  p.page.evaluate((sel) => {
    const pane = document.querySelector('.pane').getBoundingClientRect();
    const footer = document.querySelector('.recover > .footer').getBoundingClientRect();
    return [...document.querySelectorAll(sel + ' button')].map((b) => b.getBoundingClientRect())
      .filter((r) => r.top < pane.top - 0.5 || r.bottom > footer.top + 0.5).map((r) => `${Math.round(r.top)}-${Math.round(r.bottom)} (footer at ${Math.round(footer.top)})`);
  }, block);

async function look(p, name, layer, tag) {
  await p.page.evaluate(() => document.fonts.ready);
  await p.page.waitForTimeout(60);
  const found = await p.page.evaluate(faults, layer ?? null);
  assert.deepEqual(found, [], `${name} (${tag})`);
  await p.page.screenshot({ path: join(OUT, `screen-${name}-${tag}.png`) });
}

const PREFS = { auto_brightness: false, warn_bluetooth: true, share_chats: false };
const ITEM = {
  id: 'i1', name: 'Steuererklärung-2025-final-wirklich-final.xlsx', from: 'C:\\Users\\ada\\Documents\\Finanzen\\Steuern\\2025',
  source: 'recycle_bin', when: '2026-03-01T09:15:00Z', kind: 'file', size: 5.5 * 1024 * 1024
};
const NONE = { results: [], truncated: true, disk: 'hdd', drive: 'C:', file_history: 'off', onedrive: true, onedrive_business: true, google_drive: true, dropbox: true };
const NEEDS_USER = { run_id: '2026-03-01T09:15:00Z-1', category: 'printer', status: 'needs_user', assist: true, needs_user: null,
  summary: 'The printer needs paper.', findings: [], actions: [], steps_for_user: ['Put paper in the tray.'] };

for (const theme of ['light', 'dark']) {
  for (const lang of ['en', 'de', 'it', 'ru']) {
    const tag = `${lang}-${theme}`;
    test(`screens in ${lang}, ${theme}`, async () => {
      const p = await openPage(browser, server.origin, {
        storage: { 'tinkerly.theme': theme, 'tinkerly.locale': lang },
        answers: {
          ...BASE_ANSWERS,
          prefs: PREFS,
          status: { ...STATUS, assistant: 'sign_in_required' },
          version_info: { windows: { version: '0.9.1' } },
          tray_promote: false,
          sign_in: { flow: 'f1', url: 'https://api.tinkerly.app/auth/device?flow=f1' },
          sign_in_poll: { status: 'pending' }
        }
      });
      await settle(p, async () => (await p.names()).includes('history'), 'start-up');
      const tour = p.page.locator('[data-tour]');
      const next = () => p.page.locator('[data-next]').click();
      await settle(p, async () => (await tour.count()) === 1, 'tour');
      const heights = new Map();
      const tourLook = async (name) => {
        await look(p, name, '[data-tour]', tag);
        heights.set(name, await tourBox(p));
      };
      await tourLook('tour-language');
      await next();
      await settle(p, async () => (await tour.getAttribute('data-tour')) === 'account', 'account step');
      await tour.locator('[data-signin] button').click();
      await settle(p, async () => (await tour.locator('[data-signin=wait]').count()) === 1, 'waiting');
      await tourLook('tour-account-wait');
      await tour.locator('button.later').click();
      await next();
      await tourLook('tour-keys');
      for (let i = 0; i < 4; i++) await next();
      await settle(p, async () => (await tour.getAttribute('data-tour')) === 'share', 'share step');
      await tourLook('tour-share');
      await next();
      await tourLook('tour-brightness');
      await tour.locator('button.secondary:not([data-back])').click();
      await settle(p, async () => (await tour.getAttribute('data-tour')) === 'bluetooth', 'bluetooth step');
      await tour.locator('button.primary').click();
      await settle(p, async () => (await tour.getAttribute('data-tour')) === 'tray', 'tray step');
      await tourLook('tour-tray');
      await tour.locator('button.primary').click();
      await settle(p, async () => (await tour.locator('.taskbar').count()) === 1, 'manual');
      await tourLook('tour-tray-failed');
      assert.equal(new Set(heights.values()).size, 1, 'the tour keeps one height: ' + JSON.stringify([...heights]));
      await tour.locator('[data-next]').click();
      await settle(p, async () => (await tour.count()) === 0, 'tour closed');

      await p.page.locator('[data-page=settings]').click();
      await settle(p, async () => (await p.page.locator('[data-account] [data-signin]').count()) === 1, 'sign-in panel');
      await look(p, 'settings-signed-out', null, tag);
      await p.emit('uninstall-request', null);
      await look(p, 'helper-uninstall', '[data-helper-dialog]', tag);
      await p.page.keyboard.press('Escape');
      await answer(p, 'helper_needed', 'missing');
      await p.page.evaluate(() => (window.__failures.helper_install = 'Zugriff verweigert (os error 5): the service refused the request'));
      await answer(p, 'update_now', undefined);
      await p.page.evaluate(() => (window.__failures.update_now = 'no_update'));
      await p.page.locator('[data-update-banner] button.primary').click();
      await settle(p, async () => (await p.page.locator('[data-helper-dialog]').count()) === 1, 'helper set-up offer');
      await p.page.locator('[data-helper-dialog] button.primary').click();
      await settle(p, async () => (await p.page.locator('[data-helper-dialog] [role=alert]').count()) === 1, 'set-up error');
      await look(p, 'helper-setup-failed', '[data-helper-dialog]', tag);
      await p.page.keyboard.press('Escape');

      await p.page.locator('[data-page=fix]').click();
      await answer(p, 'recover_points', { points: [{ source: 'restore_point', when: '2025-11-20T08:00:00Z' }, { source: 'file_history' }] });
      await answer(p, 'recover_search', { results: [ITEM, { ...ITEM, id: 'i2', kind: 'folder', files: 214, name: 'Finanzen', size: 2.4 * 1024 ** 3 }], truncated: true, onedrive: true });
      await answer(p, 'recover_preview', { kind: 'folder', items: [{ name: 'Belege', folder: true }, { name: 'Quittung.pdf', folder: false }], more: 12 });
      await p.page.locator('[data-tile=recover]').click();
      await settle(p, async () => (await p.page.locator('.points li').count()) === 2, 'points');
      await look(p, 'recover-start', null, tag);
      await p.page.locator('[data-query]').fill('Steuererklärung 2025');
      await p.page.locator('[data-query]').press('Enter');
      await settle(p, async () => (await p.page.locator('[data-item]').count()) === 2, 'found');
      await p.page.locator('[data-item=i2] button[aria-expanded]').click();
      await settle(p, async () => (await p.page.locator('[data-preview=folder]').count()) === 1, 'folder preview');
      await look(p, 'recover-found', null, tag);
      await answer(p, 'recover_restore', { path: 'C:\\Users\\ada\\Desktop\\Wiederhergestellte Dateien\\x.xlsx', run_id: 'r1' });
      await p.page.locator('[data-item=i1] button.primary').click();
      await settle(p, async () => (await p.page.locator('[data-item=i1] .copied').count()) === 1, 'restored');
      await look(p, 'recover-restored', null, tag);
      await answer(p, 'recover_search', NONE);
      await p.page.locator('form.search button').click();
      await settle(p, async () => (await p.page.locator('[data-output=none]').count()) === 1, 'nothing found');
      await look(p, 'recover-none', null, tag);
      // The File History question opens from a button just above the footer and shows its own buttons whole.
      await p.page.evaluate(() => {
        const pane = document.querySelector('.pane');
        const button = document.querySelector('[data-block=file-history] button').getBoundingClientRect();
        pane.scrollBy(0, button.bottom - document.querySelector('.recover > .footer').getBoundingClientRect().top + 2);
      });
      await p.page.locator('[data-block=file-history] button').click();
      await settle(p, async () => (await p.page.locator('[data-block=file-history] button').count()) === 2, 'file history question');
      await p.page.waitForTimeout(60);
      assert.deepEqual(await underFooter(p, '[data-block=file-history]'), [], 'file history question ' + tag);
      await look(p, 'recover-fh-ask', null, tag);
      await p.page.locator('.pane').evaluate((e) => e.scrollTo(0, e.scrollHeight));
      await look(p, 'recover-none-end', null, tag);
      await p.page.locator('[data-back]').click();

      await answer(p, 'phone_check', { phone: 'none', summary: '' });
      await p.page.locator('[data-tile=phone]').click();
      await p.page.locator('.steps summary').click();
      await look(p, 'phone-waiting', null, tag);
      await p.page.locator('[data-close]').click();
      await answer(p, 'phone_check', {
        phone: 'read', summary: 'Pixel 8: the battery holds 91% of its charge and the storage is almost full.',
        findings: [{ ok: false, summary: 'Storage 95% full' }, { ok: true, summary: 'Battery health 91%' }, { ok: true, summary: 'No crashes this week' }],
        steps_for_user: ['Delete old videos or move them to the computer.']
      });
      await p.page.locator('[data-tile=phone]').click();
      await settle(p, async () => (await p.page.locator('[data-phone-check=result]').count()) === 1, 'phone result');
      await look(p, 'phone-result', null, tag);
      await p.page.locator('[data-close]').click();

      await answer(p, 'run', NEEDS_USER);
      await p.page.locator('[data-tile=printer]').click();
      await p.page.locator('.assist button').click();
      await settle(p, async () => (await p.page.locator('[data-signin-dialog]').count()) === 1, 'sign-in dialog');
      await look(p, 'signin-dialog', '[data-signin-dialog]', tag);
      await answer(p, 'sign_in', { error: 'unreachable' });
      await p.page.locator('[data-signin-dialog] [data-signin] button').click();
      await settle(p, async () => (await p.page.locator('[data-signin-dialog] [data-signin=unreachable]').count()) === 1, 'unreachable');
      await look(p, 'signin-dialog-unreachable', '[data-signin-dialog]', tag);
      assert.deepEqual(await p.clean(), []);
      await p.page.close();

      const q = await openPage(browser, server.origin, {
        storage: { 'tinkerly.theme': theme, 'tinkerly.locale': lang },
        answers: { ...BASE_ANSWERS, version_info: { windows: { version: '1.0.0', min: '1.0.0' } } },
        failures: { update_now: 'network' }
      });
      await settle(q, async () => (await q.page.locator('[data-update-required]').count()) === 1, 'required');
      await q.page.locator('[data-update-required] button.primary').click();
      await settle(q, async () => (await q.page.locator('[data-update-required] [role=alert]').count()) === 1, 'failed');
      await look(q, 'update-required', '[data-update-required]', tag);
      assert.deepEqual(await q.clean(), []);
      await q.page.close();
    });
  }
}
