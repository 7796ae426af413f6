// @vitest-environment node
// The lint rule that keeps the native side behind src/api, run from the project's own ESLint config
// over probe files on both sides of the line.
import { ESLint } from 'eslint';
import { describe, expect, it } from 'vitest';

const BOUNDARY_RULES = new Set(['no-restricted-imports', 'no-restricted-globals', 'no-restricted-syntax']);

// The boundary's rules read syntax alone: the probes, which are in no TypeScript project, are parsed
// without type information and only those rules run.
const eslint = new ESLint({
  cwd: `${import.meta.dirname}/../..`,
  ruleFilter: ({ ruleId }) => BOUNDARY_RULES.has(ruleId),
  overrideConfig: { languageOptions: { parserOptions: { projectService: false, project: null } } },
});

async function reported(filePath: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath });
  return result!.messages.map((message) => message.ruleId ?? message.message);
}

const PAGE = 'src/pages/settings/Probe.tsx';
const LIB = 'src/lib/probe.ts';
const API = 'src/api/probe.ts';

describe('the native side is reached through src/api only', () => {
  it.each([
    [PAGE, "import { invoke } from '../../api/bridge';", 'no-restricted-imports'],
    [LIB, "import { listen } from './bridge';", 'no-restricted-imports'],
    [PAGE, "import * as bridge from '../../lib/bridge.ts';", 'no-restricted-imports'],
    [PAGE, "export const call = () => fetch('/ipc/get_settings', { method: 'POST' });", 'no-restricted-syntax'],
    [PAGE, 'export const call = (name: string) => fetch(`/ipc/${name}`);', 'no-restricted-syntax'],
    [PAGE, "export const call = () => fetch('http://127.0.0.1:4000/ipc?token=x');", 'no-restricted-syntax'],
    [PAGE, "export const stream = () => new EventSource('/events');", 'no-restricted-globals'],
    [
      PAGE,
      'export const post = (m: unknown) => window.webkit?.messageHandlers?.zantel?.postMessage(m);',
      'no-restricted-syntax',
    ],
    [PAGE, "export const bridge = () => window['__zantelBridge'];", 'no-restricted-syntax'],
    [LIB, 'export const answer = () => __zantelWindow;', 'no-restricted-globals'],
  ])('%s: %s is refused', { timeout: 60_000 }, async (file, code, rule) => {
    expect(await reported(file, code)).toEqual([rule]);
  });

  it.each([
    [API, "import { invoke } from './bridge';\nexport const call = () => invoke('get_settings');"],
    [API, 'export const call = (name: string) => fetch(`/ipc/${encodeURIComponent(name)}`);'],
    [API, "export const stream = () => new EventSource('/ipc/events');"],
    [API, 'export const handler = () => window.webkit?.messageHandlers;'],
    [PAGE, "import { getSettings } from '../../api/commandApi';\nexport const call = () => getSettings();"],
    [
      PAGE,
      "import { useDbChangedBridge } from '../../api/useDbChangedBridge';\nexport const use = useDbChangedBridge;",
    ],
    [PAGE, "export const other = () => [fetch('/assets/font.woff2'), '/ipcs', 'docs/ipc/'];"],
  ])('%s: %s is allowed', { timeout: 60_000 }, async (file, code) => {
    expect(await reported(file, code)).toEqual([]);
  });
});
