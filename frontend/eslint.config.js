import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const NATIVE_SIDE = 'The page reaches the native side through src/api: call or add a function there.';
// What the transports talk through: the window's message handler and receivers, the bridge's event stream.
const NATIVE_GLOBALS = ['webkit', '__zantelWindow', '__zantelBridge', 'EventSource'];
const NATIVE_GLOBAL = `/^(${NATIVE_GLOBALS.join('|')})$/`;
// "/ipc", "/ipc/...", "/ipc?..." and the same after a scheme and host.
const IPC_ADDRESS = '/^([a-z]+:\\x2F\\x2F[^\\x2F]*)?\\x2Fipc(\\x2F|\\?|$)/';

export default tseslint.config(
  { ignores: ['dist/', '**/*.generated.ts'] },
  js.configs.recommended,
  tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: {
        projectService: { allowDefaultProject: ['vite.config.ts'] },
        tsconfigRootDir: import.meta.dirname,
      },
    },
  },
  // This file is the only script: plain JavaScript, outside every TypeScript project.
  { files: ['**/*.js'], extends: [tseslint.configs.disableTypeChecked] },
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      // Callbacks typed as properties are checked strictly and can be passed on unbound.
      '@typescript-eslint/method-signature-style': ['error', 'property'],
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  // The page reaches the native side through src/api alone: the transport (api/bridge), the globals
  // it talks through and the bridge's /ipc addresses are off limits everywhere else.
  {
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/api/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ regex: '(^|/)bridge(\\.ts)?$', message: NATIVE_SIDE }] }],
      'no-restricted-globals': ['error', ...NATIVE_GLOBALS.map((name) => ({ name, message: NATIVE_SIDE }))],
      'no-restricted-syntax': [
        'error',
        // esquery's regular expressions cannot hold a slash: \x2F stands for it.
        { selector: `Literal[value=${IPC_ADDRESS}]`, message: NATIVE_SIDE },
        { selector: `TemplateElement[value.raw=${IPC_ADDRESS}]`, message: NATIVE_SIDE },
        { selector: `MemberExpression[property.name=${NATIVE_GLOBAL}]`, message: NATIVE_SIDE },
        { selector: `MemberExpression[computed=true][property.value=${NATIVE_GLOBAL}]`, message: NATIVE_SIDE },
      ],
    },
  },
);
