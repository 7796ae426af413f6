import { describe, expect, it } from 'vitest';

import { shortcutCap } from './modifierKey';

describe('shortcutCap', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'Ctrl K'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'Ctrl K'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15', '⌘K'],
  ])('%s', (userAgent, cap) => {
    expect(shortcutCap('K', userAgent)).toBe(cap);
  });
});
