import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The desktop host embeds Chromium 102 (Qt 6.4): build for that engine and keep one
// entry chunk so the host serves exactly index.html, assets/index-{hash}.js and favicon.png.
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
        inlineDynamicImports: true,
        entryFileNames: 'assets/index-[hash].js',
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
