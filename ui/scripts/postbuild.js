// Writes the third-party licence file and checks the build for things the embedded page must never contain.
import { readFileSync, writeFileSync, readdirSync, statSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const build = join(ui, 'build');

// Packages whose code or files ship inside the build.
const shipped = ['svelte', '@sveltejs/kit', '@fontsource-variable/inter'];
const parts = shipped.map((name) => {
  const dir = join(ui, 'node_modules', name);
  const pkg = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
  const file = readdirSync(dir).find((f) => /^licen[cs]e/i.test(f));
  const text = file ? readFileSync(join(dir, file), 'utf8').trim() : `License: ${pkg.license}`;
  return `${name} ${pkg.version} (${pkg.license})\n\n${text}\n`;
});
writeFileSync(join(build, 'THIRD_PARTY_LICENSES.txt'), parts.join('\n' + '-'.repeat(72) + '\n\n'));

// The fallback page preloads only the layout node; the error and page nodes, the chunks they import and
// their stylesheets are fetched one after the other at start, so announce them up front. Screens the page
// imports on demand stay out: their code and styles come with them (the import waits for the styles).
const indexPath = join(build, 'index.html');
const manifest = JSON.parse(readFileSync(join(ui, '.svelte-kit', 'output', 'client', '.vite', 'manifest.json'), 'utf8'));
const scripts = new Set();
const styles = new Set();
function preload(key) {
  const chunk = manifest[key];
  if (!chunk || scripts.has(chunk.file)) return;
  scripts.add(chunk.file);
  for (const css of chunk.css ?? []) styles.add(css);
  for (const dep of chunk.imports ?? []) preload(dep);
}
for (const node of [1, 2]) preload(`.svelte-kit/generated/client-optimized/nodes/${node}.js`);
const index = readFileSync(indexPath, 'utf8');
const early = [
  ...[...scripts].filter((f) => !index.includes(`"/${f}"`)).map((f) => `<link href="/${f}" rel="modulepreload">`),
  ...[...styles].filter((f) => !index.includes(`"/${f}"`)).map((f) => `<link href="/${f}" rel="stylesheet">`)
];
if (!scripts.size || !styles.size) {
  console.error('postbuild: the page node or its stylesheet is missing from the build manifest');
  process.exit(1);
}
if (!index.includes(early[0])) writeFileSync(indexPath, index.replace('</head>', `\t${early.join('\n\t\t')}\n  </head>`));

function walk(dir) {
  return readdirSync(dir).flatMap((f) => {
    const p = join(dir, f);
    return statSync(p).isDirectory() ? walk(p) : [p];
  });
}
const problems = [];
// Text from the service or the network must never become markup.
for (const file of walk(join(ui, 'src'))) {
  if (/\.svelte$/.test(file) && readFileSync(file, 'utf8').includes('{@html')) problems.push(`${file}: {@html}`);
}
for (const file of walk(build)) {
  if (!/\.(html|js|css)$/.test(file)) continue;
  const text = readFileSync(file, 'utf8');
  if (/\bon[a-z]+\s*=\s*["']/i.test(text) && file.endsWith('.html')) problems.push(`${file}: inline event handler`);
  if (/(?:src|href)\s*=\s*["']?https?:/i.test(text)) problems.push(`${file}: remote URL`);
  if (/url\(\s*["']?https?:/i.test(text)) problems.push(`${file}: remote URL in style`);
}
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
