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

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.ts'],
    ignores: ['src/platform/**', 'src/**/use*.ts', 'src/**/*.test.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [uiLibraries, bridge] }] },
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
