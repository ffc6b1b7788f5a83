import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The desktop host embeds Chromium 102 (Qt 6.4): build for that engine. The entry script is
// assets/index-{hash}.js; the screens loaded later are chunks beside it in assets/.
export default defineConfig({
  plugins: [react()],
  base: '/',
  publicDir: '../icons/web',
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
      },
    },
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.{ts,tsx}'],
    testTimeout: 20000,
    setupFiles: ['./vitest.setup.ts'],
  },
});
