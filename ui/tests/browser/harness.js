// Shared browser-test harness: serves ui/build with the application's content-security policy, drives
// Debian's Chromium through playwright-core, and injects a scripted stand-in for the core's IPC.
import { createServer } from 'node:http';
import { readFile, mkdtemp, rm, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createHash, randomBytes } from 'node:crypto';
import { join, dirname, extname, normalize } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

export const BUILD = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.png': 'image/png', '.woff2': 'font/woff2', '.txt': 'text/plain; charset=utf-8'
};

const NONCE_PLACEHOLDER = '__TINKERLY_NONCE__';

/** The policy of the application window, with hashes for the inline scripts of this document. */
export function cspFor(html) {
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => m[1]);
  const hash = (t) => ` 'sha256-${createHash('sha256').update(t).digest('base64')}'`;
  return (
    "base-uri 'none'; connect-src 'self' ipc: http://ipc.localhost; default-src 'self'; form-action 'none'; " +
    "frame-src blob:; img-src 'self' data:; object-src 'none'; style-src-attr 'unsafe-inline'; " +
    "script-src 'self'" + scripts.map(hash).join('') + "; style-src 'self'" + styles.map(hash).join('')
  );
}

export async function serveBuild() {
  if (!existsSync(join(BUILD, 'index.html'))) throw new Error('ui/build is missing: run npm run build first');
  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    let path = normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
    if (path.endsWith('/')) path += 'index.html';
    let file = join(BUILD, path);
    if (!file.startsWith(BUILD) || !existsSync(file)) file = join(BUILD, 'index.html');
    let body = await readFile(file);
    const headers = { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' };
    if (file.endsWith('.html')) {
      // As the application's asset server does: a fresh nonce in place of the placeholder, allowed for styles.
      const nonce = randomBytes(16).toString('hex');
      body = Buffer.from(body.toString('utf8').replaceAll(NONCE_PLACEHOLDER, nonce));
      headers['content-security-policy'] = cspFor(body.toString('utf8')) + ` 'nonce-${nonce}'`;
    }
    res.writeHead(200, headers);
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}

export function chromiumPath() {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      /* try the next name */
    }
  }
  throw new Error('chromium not found: install Debian chromium or set CHROMIUM_PATH');
}

export const WINDOWS_UA =
  'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 Safari/537.36';

// The tests may run under faketime (scripts/test runs them years ahead); Chromium does not start under it and
// needs no fake date of its own, since the page's date is set by the harness.
function browserEnv() {
  const env = { ...process.env };
  for (const name of Object.keys(env)) if (name.startsWith('FAKETIME')) delete env[name];
  const preload = (env.LD_PRELOAD ?? '').split(/[: ]/).filter((lib) => lib && !lib.includes('faketime'));
  if (preload.length) env.LD_PRELOAD = preload.join(':');
  else delete env.LD_PRELOAD;
  return env;
}

export async function launch() {
  const userDataDir = await mkdtemp(join(tmpdir(), 'tinkerly-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath(),
    env: browserEnv(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    userAgent: WINDOWS_UA,
    viewport: { width: 760, height: 560 },
    locale: 'en-GB'
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(userDataDir, { recursive: true, force: true });
    }
  };
}

// Runs in the page before any of its scripts: the scripted core, and watchers for policy violations.
function installMock(script) {
  const w = window;
  w.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => w.__violations.push(e.violatedDirective + ' ' + e.blockedURI));
  if (script.storage && !sessionStorage.getItem('__seeded')) {
    sessionStorage.setItem('__seeded', '1');
    localStorage.clear();
    for (const [k, v] of Object.entries(script.storage)) localStorage.setItem(k, v);
  }
  if (script.noIpc) return;
  const calls = (w.__calls = []);
  const listeners = {};
  const answers = script.answers ?? {};
  const failures = script.failures ?? {};
  // Like the framework, the scripted core may hold on to every channel it was given (script.keepChannels).
  const kept = (w.__keptChannels = []);
  class Channel {
    constructor(onmessage) {
      this.onmessage = onmessage;
      if (script.keepChannels) kept.push(this);
    }
  }
  w.__emit = (event, payload) => (listeners[event] ?? []).forEach((h) => h({ event, payload }));
  w.__answers = answers;
  w.__failures = failures;
  w.__TINKERLY_IPC__ = {
    Channel,
    invoke(cmd, args = {}) {
      if (calls.length === 0) w.__firstCallAt = performance.now();
      const plain = {};
      for (const [k, v] of Object.entries(args)) plain[k] = v instanceof Channel ? '[channel]' : v;
      calls.push({ cmd, args: JSON.parse(JSON.stringify(plain)) });
      if (cmd in w.__failures) return Promise.reject(w.__failures[cmd]);
      const a = w.__answers[cmd];
      if (a && a.__hold) {
        // The test answers later through window.__held[i] (args with the live channel, resolve, reject).
        return new Promise((resolve, reject) => (w.__held ??= []).push({ cmd, args, resolve, reject }));
      }
      if (a && a.__steps && args.onProgress) {
        for (const s of a.__steps) args.onProgress.onmessage?.(s);
        return Promise.resolve(a.result);
      }
      return Promise.resolve(a === undefined ? null : a);
    },
    listen(event, handler) {
      (listeners[event] ??= []).push(handler);
      return Promise.resolve(() => listeners[event].splice(listeners[event].indexOf(handler), 1));
    }
  };
}

/** The page's date in every test that does not set its own clock: the fixtures are dated around it. */
export const TODAY = new Date('2026-03-05T12:00:00Z');

// Runs in the page before its scripts: Date starts at `today` and runs on. Only Date is moved; timers and
// performance stay the browser's own (page.clock would replace them too).
function startDateAt(today) {
  const RealDate = Date;
  const offset = today - RealDate.now();
  class TestDate extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(RealDate.now() + offset);
      else super(...args);
    }
    static now() {
      return RealDate.now() + offset;
    }
  }
  window.Date = TestDate;
}

/** Opens a page with a scripted core; collects console errors, policy violations and foreign requests. */
export async function openPage(browser, origin, script = {}, path = '/') {
  const page = await browser.context.newPage();
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push('console: ' + m.text());
  });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(origin) && !u.startsWith('data:') && !u.startsWith('blob:')) problems.push('foreign request: ' + u);
  });
  await page.addInitScript(installMock, script);
  // Page timers under the test's control (page.clock), for waits the test must not sleep through. The clock
  // belongs to the whole browser context, so such a test opens its page in a context of its own.
  // Otherwise the page's date starts at TODAY, so what a fixture's date shows (with or without its year) is the
  // same on every day the tests run.
  if (script.clock) await page.clock.install({ time: script.clock });
  else await page.addInitScript(startDateAt, TODAY.getTime());
  // A loaded machine can take longer than Playwright's 30 s to bring up a page; the bound stays.
  await page.goto(origin + path, { timeout: 120_000 });
  return {
    page,
    problems,
    async calls() {
      return page.evaluate(() => window.__calls ?? []);
    },
    async names() {
      return (await this.calls()).map((c) => c.cmd);
    },
    async violations() {
      return page.evaluate(() => window.__violations ?? []);
    },
    async emit(event, payload) {
      await page.evaluate(([e, p]) => window.__emit(e, p), [event, payload]);
    },
    /** Fails on anything the page should never do. */
    async clean() {
      const v = await this.violations();
      return [...problems, ...v.map((x) => 'csp: ' + x)];
    }
  };
}

export const STATUS = { online: true, assistant: 'ready', account: null, flagged: [], test_build: false };
export const BASE_ANSWERS = {
  'plugin:app|version': '0.9.0',
  'plugin:notification|is_permission_granted': true,
  version_info: {},
  window_effect: 'none',
  status: STATUS,
  prefs: { auto_brightness: false, warn_bluetooth: true, share_chats: false },
  first_scan: { status: 'healthy' },
  history: []
};

/**
 * Polls until the predicate holds; fails with what it waited for. The bound is time, and generous: on a loaded
 * machine a start-up can take seconds, and a test that passes never waits for the bound.
 */
export async function settle(p, predicate, what, seconds = 20) {
  const deadline = performance.now() + seconds * 1000;
  for (;;) {
    if (await predicate()) return;
    if (performance.now() > deadline) throw new Error('timed out waiting for ' + what);
    await p.page.waitForTimeout(20);
  }
}

/**
 * Serves the build and launches the browser before the file's tests (handing both to `take`, then running
 * `then`, if given) and closes both after them.
 */
export function serverAndBrowser(take, then) {
  let server;
  let browser;
  before(async () => {
    server = await serveBuild();
    browser = await launch();
    take(server, browser);
    await then?.();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
}

// A folder under out/ for a test file's screenshots, made before its tests run.
export function screenshotFolder(sub = '') {
  const folder = join(dirname(fileURLToPath(import.meta.url)), 'out', sub);
  before(() => mkdir(folder, { recursive: true }));
  return folder;
}
