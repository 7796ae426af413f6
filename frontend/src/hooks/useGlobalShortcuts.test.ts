import { describe, expect, it } from 'vitest';

import { type KeyFacts, shortcutFor } from './useGlobalShortcuts';

const press = (key: string, facts: Partial<KeyFacts> = {}) =>
  shortcutFor({ key, ctrlKey: true, metaKey: false, inField: false, locked: false, path: '/', ...facts });

describe('shortcut decision', () => {
  it.each([
    ['k', {}, { kind: 'palette' }],
    ['K', { ctrlKey: false, metaKey: true }, { kind: 'palette' }],
    ['\\', {}, { kind: 'sidebar' }],
    ['f', {}, { kind: 'inspector' }],
    ['l', {}, { kind: 'lock' }],
    ['/', { path: '/help' }, { kind: 'go', path: '/help' }],
    ['2', { path: '/assets/a1' }, { kind: 'go', path: '/assets' }],
    ['2', { path: '/assets' }, { kind: 'stay' }],
    ['6', {}, { kind: 'go', path: '/help' }],
    // in a text field only K and F go on
    ['k', { inField: true }, { kind: 'palette' }],
    ['f', { inField: true }, { kind: 'inspector' }],
    ['1', { inField: true, path: '/help' }, null],
    ['l', { inField: true }, null],
    // without Ctrl or Cmd, with another key, or under the lock: left alone
    ['k', { ctrlKey: false }, null],
    ['7', {}, null],
    ['c', {}, null],
    ['k', { locked: true }, null],
    ['l', { locked: true }, null],
  ] as const)('%j with %o', (key, facts, action) => {
    expect(press(key, facts)).toEqual(action);
  });
});
