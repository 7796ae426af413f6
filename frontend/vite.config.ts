// The page's build. Its output, dist/, becomes the program's embedded asset table at build time:
// the loading page's bootstrap script (assets/index-*.js, with the translations) loads the main
// script (assets/main-*.js) with its style sheet, and each screen's code is a chunk of its own.
import { availableParallelism } from 'node:os';

import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: {
    // Where an update announced without its own address points.
    __ZANTEL_SITE_URL__: JSON.stringify(process.env.ZANTEL_SITE_URL || 'https://zantel.example'),
  },
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Small shared modules join a chunk they are loaded with: the first screen comes in a few
    // requests rather than dozens (the browser opens at most six connections to the page's host).
    rollupOptions: { output: { experimentalMinChunkSize: 20_000 } },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test/yieldingScheduler.ts', 'src/test/setup.ts'],
    clearMocks: true,
    restoreMocks: true,
    // A worker on every core: by default one is left to the main process, which waits, and on two
    // cores that halves the pace of setting up each file's jsdom (most of a run's time).
    maxWorkers: availableParallelism(),
  },
});
