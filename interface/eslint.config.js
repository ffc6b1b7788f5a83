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

// The folders from the bottom up: each may import the ones below it, never one above. The money
// arithmetic, the key map and the theme sit below every subsystem that uses them; the shift and
// its reports sit below the billing screen that opens a shift; the screens of
// sign-in, workspace and page header (pages/) sit above the sync and printing they show.
const layers = ['platform', 'money', 'keys', 'theme', 'session', 'cache', 'sync', 'print', 'shift', 'billing', 'pages', 'shell'];

function upward(layer) {
  const above = layers.slice(layers.indexOf(layer) + 1);
  if (above.length === 0) return [];
  return [{ group: above.map((folder) => `**/${folder}/**`), message: `${layer}/ sits below ${above.join(', ')}: no import runs upward.` }];
}

const layerRules = layers.slice(1).flatMap((layer) => [
  {
    files: [`src/${layer}/**/*.ts`],
    ignores: [`src/${layer}/**/use*.ts`, `src/${layer}/**/*.test.ts`],
    rules: { 'no-restricted-imports': ['error', { patterns: [uiLibraries, bridge, ...upward(layer)] }] },
  },
  {
    files: [`src/${layer}/**/*.tsx`, `src/${layer}/**/use*.ts`, `src/${layer}/**/*.test.ts`],
    rules: { 'no-restricted-imports': ['error', { patterns: [bridge, ...upward(layer)] }] },
  },
]);

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.ts'],
    ignores: ['src/platform/**', 'src/**/use*.ts', 'src/**/*.test.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [uiLibraries, bridge] }] },
  },
  {
    files: ['src/**/*.tsx', 'src/**/use*.ts'],
    ignores: ['src/platform/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: [bridge] }] },
  },
  {
    files: ['src/platform/**/*.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [uiLibraries, ...upward('platform')] }] },
  },
  ...layerRules,
);
