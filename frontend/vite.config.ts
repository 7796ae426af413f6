// The page's build. Its output, dist/, becomes the program's embedded asset table at build time:
// the loading page's bootstrap script (assets/index-*.js, with the translations) loads the main
// script (assets/main-*.js) with its style sheet, and each screen's code is a chunk of its own.
import { availableParallelism } from 'node:os';
import path from 'node:path';

import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import type { GetModuleInfo } from 'rollup';
import { defineConfig } from 'vitest/config';

const source = (file: string) => path.resolve(import.meta.dirname, 'src', file);

// Every module the given ones import without a dynamic import, themselves included.
function staticClosure(roots: string[], getModuleInfo: GetModuleInfo): Set<string> {
  const reached = new Set<string>();
  const pending = [...roots];
  for (let id = pending.pop(); id !== undefined; id = pending.pop()) {
    if (reached.has(id)) continue;
    reached.add(id);
    pending.push(...(getModuleInfo(id)?.importedIds ?? []));
  }
  return reached;
}

// Two chunks for the start: what the bootstrap script imports, and the main script with the first
// screen (the dashboard). Left to itself the build makes a chunk of each set of modules shared by
// different importers, and the first screen's few dozen of them queue on the browser's six
// connections to the page's host ahead of the translations and the start-up calls. The bootstrap's
// modules are named too, or the main chunk would take them in as its dependencies.
let startChunks: Map<string, string> | null = null;
function startChunk(id: string, { getModuleInfo }: { getModuleInfo: GetModuleInfo }): string | undefined {
  if (!startChunks) {
    const bootstrap = staticClosure([source('bootstrap.ts')], getModuleInfo);
    const first = staticClosure([source('main.tsx'), source('pages/dashboard/DashboardPage.tsx')], getModuleInfo);
    startChunks = new Map([...first].map((module) => [module, 'main']));
    for (const module of bootstrap) startChunks.set(module, 'startup');
  }
  return startChunks.get(id);
}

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
    // Small shared modules join a chunk they are loaded with, so that the other screens, too, come in a
    // few requests rather than dozens (the browser opens at most six connections to the page's host).
    rollupOptions: {
      output: {
        experimentalMinChunkSize: 20_000,
        manualChunks: (id, meta) => startChunk(id, meta),
      },
    },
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
