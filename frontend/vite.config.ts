// The page's build. Its output, dist/, becomes the program's embedded asset table at build time:
// the loading page's bootstrap script (assets/index-*.js) loads the main script (assets/main-*.js).
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

export default defineConfig({
  plugins: [react()],
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
  build: { outDir: 'dist', emptyOutDir: true },
});
