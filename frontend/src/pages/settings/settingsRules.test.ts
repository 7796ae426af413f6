import { describe, expect, it } from 'vitest';

import { portFromText } from './mcp/mcpPort';
import { backupFileName, isResetConfirmed, paramForTab, tabFromParam } from './settingsRules';

describe('settings tab in the address', () => {
  it.each([
    ['advanced', 'advanced'],
    ['data', 'data'],
    ['general', 'general'],
    ['Advanced', 'general'],
    ['x', 'general'],
    [null, 'general'],
  ] as const)('%j opens %s', (param, tab) => {
    expect(tabFromParam(param)).toBe(tab);
  });

  it('writes General as no parameter and the others by name', () => {
    expect([paramForTab('general'), paramForTab('data'), paramForTab('advanced')]).toEqual([null, 'data', 'advanced']);
  });
});

describe('backupFileName', () => {
  it.each([
    ['2026-01-15T09:30:12Z', 'zantel_backup_2026-01-15T093012.json'],
    ['2026-01-15T09:30:12.999Z', 'zantel_backup_2026-01-15T093012.json'],
    // the name is in UTC whatever the offset the time was given in
    ['2026-01-16T01:05:00+09:00', 'zantel_backup_2026-01-15T160500.json'],
  ])('%s proposes %s', (time, name) => {
    expect(backupFileName(new Date(time))).toBe(name);
  });
});

describe('factory reset confirmation', () => {
  it.each([
    ['RESET', true],
    ['reset', false],
    ['Reset', false],
    [' RESET', false],
    ['RESET ', false],
    ['RESETS', false],
    ['', false],
  ])('%j confirms: %s', (typed, expected) => {
    expect(isResetConfirmed(typed)).toBe(expected);
  });
});

describe('portFromText', () => {
  it.each([
    ['4000', 4000],
    ['3100', 3100],
    ['', 3100],
    ['0', 3100],
    ['00', 3100],
    ['abc', 3100],
    ['8080abc', 8080],
    ['  5000', 5000],
    ['70000', 70000],
    ['12.7', 12],
    ['-5', 3100],
  ])('%j starts on %i', (text, port) => {
    expect(portFromText(text)).toBe(port);
  });
});
