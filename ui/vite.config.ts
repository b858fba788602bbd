import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [sveltekit()],
  build: {
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    // Svelte's and SvelteKit's runtime in one chunk: the start loads a few modules instead of a dozen small ones.
    rollupOptions: { output: { manualChunks: (id) => (id.includes('node_modules') ? 'runtime' : undefined) } }
  },
  test: { include: ['src/**/*.test.ts'], environment: 'node' }
});
