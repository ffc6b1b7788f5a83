import tseslint from 'typescript-eslint';

// Dependency direction: screens -> hooks -> logic -> platform.
// Logic modules (plain .ts that are neither hooks nor tests) may import neither the UI
// libraries nor the bridge; screens and hooks may not reach the bridge; only platform/ does.
const uiLibraries = {
  group: ['react', 'react/*', 'react-dom', 'react-dom/*', 'react-router', '@mui/*', '@emotion/*'],
  message: 'Logic modules stay free of UI.',
};
const bridge = {
  group: ['**/platform/bridge', '**/platform/bridge.*', '**/platform/hostPlatform', '**/platform/hostPlatform.*'],
  message: 'Only platform/ talks to the host.',
};

// The money arithmetic sits below billing and printing: both import it, it imports neither.
const upperLayers = {
  group: ['**/billing/*', '**/print/*', '**/sync/*', '**/shell/*'],
  message: 'The money module sits below billing and printing.',
};

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.ts'],
    ignores: ['src/platform/**', 'src/**/use*.ts', 'src/**/*.test.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [uiLibraries, bridge] }] },
  },
  {
    files: ['src/money/**/*.ts'],
    ignores: ['src/money/**/*.test.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [uiLibraries, bridge, upperLayers] }] },
  },
  {
    files: ['src/platform/**/*.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [uiLibraries] }] },
  },
  {
    files: ['src/**/*.tsx', 'src/**/use*.ts'],
    ignores: ['src/platform/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: [bridge] }] },
  },
);
