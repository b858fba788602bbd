// Writes the third-party licence file and checks the build for things the embedded page must never contain.
import { mkdirSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const build = join(ui, 'build');

// Packages whose code or files ship inside the build.
const shipped = ['svelte', '@fontsource-variable/inter'];
const parts = shipped.map((name) => {
  const dir = join(ui, 'node_modules', name);
  const pkg = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
  const file = readdirSync(dir).find((f) => /^licen[cs]e/i.test(f));
  const text = file ? readFileSync(join(dir, file), 'utf8').trim() : `License: ${pkg.license}`;
  return `${name} ${pkg.version} (${pkg.license})\n\n${text}\n`;
});
writeFileSync(join(build, 'THIRD_PARTY_LICENSES.txt'), parts.join('\n' + '-'.repeat(72) + '\n\n'));

// The build's manifest is no page file: it goes beside the build, where the page tests read it.
mkdirSync(join(ui, '.vite'), { recursive: true });
renameSync(join(build, '.vite', 'manifest.json'), join(ui, '.vite', 'manifest.json'));
rmSync(join(build, '.vite'), { recursive: true });

// The page build's own version record.
const version = JSON.parse(readFileSync(join(ui, 'package.json'), 'utf8')).version;
mkdirSync(join(build, '_app'), { recursive: true });
writeFileSync(join(build, '_app', 'version.json'), JSON.stringify({ version }));

// The start module is imported from an inline script at the end of the body, as a module script in the head
// would hold the document's load event until the page has started and fetched what it asked for meanwhile
// (screens wanted at once, their styles). The head only preloads it.
const indexPath = join(build, 'index.html');
const index = readFileSync(indexPath, 'utf8');
const entry = /<script type="module" crossorigin src="(\/_app\/immutable\/entry\/[^"]+\.js)"><\/script>/.exec(index);
if (!entry) {
  console.error('postbuild: the start module is missing from index.html');
  process.exit(1);
}
// Every page's first text is Latin: its font is fetched with the start code instead of once the first layout
// asks for it, so that layout usually finds it there rather than laying the page out in a stand-in font (each
// size and weight of which is a lookup in the system's font configuration) while it arrives.
const assets = join(build, '_app', 'immutable', 'assets');
const latin = readdirSync(assets).find((f) => /^inter-latin-wght-normal\.[^.]+\.woff2$/.test(f));
if (!latin) {
  console.error('postbuild: the Latin subset of the text font is missing from the build');
  process.exit(1);
}
writeFileSync(indexPath, index
  .replace(entry[0], `<link rel="preload" as="font" type="font/woff2" crossorigin href="/_app/immutable/assets/${latin}">\n` +
    `    <link rel="modulepreload" crossorigin href="${entry[1]}">`)
  .replace('</body>', `  <script>import('${entry[1]}');</script>\n  </body>`));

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
