// Lint for the UI: the recommended JavaScript and TypeScript rules, the React
// hooks rules, and import rules that keep the layers apart:
// - pages reach the core and the store only through the page contract;
// - pure modules (parsers, command builders, validators, formatting) import
//   neither the transport, the store, the contract nor a runner, so they stay
//   plain functions that tests call without a core or a document. Which files
//   are pure is said by where they lie and how they are named, never by a list:
//   everything in lib/pure/, and every .ts file of the pages, the shell, the
//   terminal and the components except hooks (use*.ts) and runners (the
//   lib/runners/ folder, and *Runner.ts beside the part that needs one).
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const TRANSPORT_AND_STORE = [
  { group: ['**/bridge/*', '!**/bridge/messages'], message: 'Pages reach the core through the page contract (shell/pageContract).' },
  { group: ['**/store/appStore'], message: 'Pages reach the store through the page contract (shell/pageContract).' },
];

export const PURE = [
  ...TRANSPORT_AND_STORE.map((rule) => ({ ...rule, message: 'A pure module imports neither the transport nor the store.' })),
  { group: ['**/shell/pageContract', 'react', 'react-dom', 'zustand'], message: 'A pure module imports no React, store or page contract.' },
  { group: ['**/runners/*', '**/*Runner'], message: 'A pure module imports no runner: runners reach the core.' },
];

/** The files the purity rule holds for. */
export const PURE_FILES = {
  files: ['src/lib/pure/**/*.ts', 'src/pages/**/*.ts', 'src/components/**/*.ts', 'src/terminal/**/*.ts', 'src/shell/**/*.ts'],
  ignores: ['**/*.test.ts', '**/use*.ts', '**/*Runner.ts'],
};

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'test-results/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx,js,mjs}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: reactHooks.configs.flat.recommended.rules,
  },
  {
    files: ['src/pages/**/*.{ts,tsx}'],
    ignores: ['**/*.test.{ts,tsx}'],
    rules: { 'no-restricted-imports': ['error', { patterns: TRANSPORT_AND_STORE }] },
  },
  {
    ...PURE_FILES,
    rules: { 'no-restricted-imports': ['error', { patterns: PURE.map((rule) => ({ ...rule, allowTypeImports: true })) }] },
  },
);
