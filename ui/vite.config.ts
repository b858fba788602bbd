import { svelte } from '@sveltejs/vite-plugin-svelte';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [svelte()],
  resolve: { alias: { $lib: fileURLToPath(new URL('./src/lib', import.meta.url)) } },
  publicDir: 'static',
  build: {
    outDir: 'build',
    assetsDir: '_app/immutable',
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    // The browsers the page runs in all preload modules themselves.
    modulePreload: { polyfill: false },
    // The page tests read which chunks load on demand; the build script moves it out of the page's files.
    manifest: true,
    // Svelte's runtime in one chunk: the start loads a few modules instead of a dozen small ones.
    rollupOptions: {
      output: {
        manualChunks: (id) => (id.includes('node_modules') ? 'runtime' : undefined),
        entryFileNames: '_app/immutable/entry/[name].[hash].js',
        chunkFileNames: '_app/immutable/chunks/[name].[hash].js',
        assetFileNames: '_app/immutable/assets/[name].[hash][extname]'
      }
    }
  },
  test: { include: ['src/**/*.test.ts'], environment: 'node' }
});
