import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serverAndBrowser, openPage, settle, BASE_ANSWERS, STATUS } from './harness.js';

let server;
let browser;
serverAndBrowser((s, b) => ([server, browser] = [s, b]));

const open = (script = {}) =>
  openPage(browser, server.origin, {
    ...script,
    storage: { 'tinkerly.tourSeen': '1', 'tinkerly.lastPage': 'chat' },
    answers: { ...BASE_ANSWERS, ...(script.answers ?? {}) }
  });
const ready = (p) => settle(p, async () => (await p.names()).includes('history'), 'start-up');
const bubble = async (p) => (await p.page.locator('[data-turn=assistant] .bubble p').last().innerText()).trim();
const health = async (p) => ({
  dot: await p.page.locator('[data-health]').getAttribute('data-health'),
  text: (await p.page.locator('[data-health]').innerText()).replace(/\s+/g, ' ').trim()
});

test('a status answer that is not the status record shows the helper as not running, like no answer', async () => {
  const notRunning = { dot: 'problem', text: 'Tinkerly helper Not running' };
  const cases = [
    ['no service', { failures: { status: 'The system cannot find the file specified. (os error 2)' } }],
    ['a text', { answers: { status: 'hello' } }],
    ['online as text', { answers: { status: { ...STATUS, online: 'yes' } } }],
    ['flagged as text', { answers: { status: { ...STATUS, flagged: 'none' } } }],
    ['an account of the wrong types', { answers: { status: { ...STATUS, account: { email: 1, plan: 'free' } } } }]
  ];
  for (const [name, script] of cases) {
    const p = await open(script);
    await ready(p);
    assert.deepEqual(await health(p), notRunning, name);
    // Nothing is known about the internet when the helper does not answer.
    assert.equal(await p.page.locator('#chat-desc').innerText(), "Tinkerly's helper isn't answering", name);
    assert.match(await bubble(p), /^Tinkerly's helper isn't answering\. Restart the computer, then open Tinkerly again\./, name);
    assert.equal((await p.calls()).filter((c) => c.cmd === 'first_scan').length, 0, name);
    await p.page.close();
  }
});

test('a service that answers offline still says so in the chat', async () => {
  const p = await open({ answers: { status: { ...STATUS, online: false } } });
  await ready(p);
  assert.equal((await health(p)).dot, 'ok');
  assert.equal(await p.page.locator('#chat-desc').innerText(), 'Needs the internet, and this computer is offline');
  assert.match(await bubble(p), /^The assistant needs the internet, and this computer is offline\./);
  await p.page.close();
});
