// Measures the built page: compressed size of its scripts and styles, and the time from navigation
// to the first command call in Chromium. Prints one line per figure.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import { serveBuild, launch, openPage, BASE_ANSWERS, BUILD } from './harness.js';

function walk(dir) {
  return readdirSync(dir).flatMap((f) => (statSync(join(dir, f)).isDirectory() ? walk(join(dir, f)) : [join(dir, f)]));
}
const sizes = { js: [0, 0, 0], css: [0, 0, 0] };
for (const file of walk(BUILD)) {
  const kind = file.endsWith('.js') ? 'js' : file.endsWith('.css') ? 'css' : null;
  if (!kind || /overlay|boot/.test(file)) continue;
  const body = readFileSync(file);
  sizes[kind][0] += body.length;
  sizes[kind][1] += gzipSync(body, { level: 9 }).length;
  sizes[kind][2] += brotliCompressSync(body).length;
}
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
for (const [kind, [raw, gz, br]] of Object.entries(sizes))
  console.log(`${kind}: ${kb(raw)} raw, ${kb(gz)} gzip, ${kb(br)} brotli`);

const server = await serveBuild();
const browser = await launch();
const times = [];
try {
  for (let i = 0; i < 7; i++) {
    const p = await openPage(browser, server.origin, { storage: { 'tinkerly.tourSeen': '1' }, answers: BASE_ANSWERS });
    await p.page.waitForFunction(() => window.__firstCallAt !== undefined);
    times.push(await p.page.evaluate(() => window.__firstCallAt));
    await p.page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
times.sort((a, b) => a - b);
console.log(`first command call: median ${times[3].toFixed(0)} ms after navigation (min ${times[0].toFixed(0)}, max ${times[6].toFixed(0)})`);
