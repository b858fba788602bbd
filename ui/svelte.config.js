import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: true }),
    // A fixed version name keeps builds reproducible, so the embedded asset hashes only change with the code.
    version: { name: '0.9.0', pollInterval: 0 },
    output: { bundleStrategy: 'split' },
    inlineStyleThreshold: 0
  }
};

export default config;
