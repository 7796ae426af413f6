import { describe, expect, it } from 'vitest';

import { mergeClasses } from './mergeClasses';

describe('mergeClasses', () => {
  it.each([
    [['text-sm', 'text-title1'], 'text-title1'],
    [['text-caption', 'text-lg'], 'text-lg'],
    [['text-footnote', 'text-headline'], 'text-headline'],
    // a type-scale size and a colour token do not conflict
    [['text-caption text-up', 'text-muted-foreground'], 'text-caption text-muted-foreground'],
    [['px-2', false, null, undefined, 'px-4', ['font-mono']], 'px-4 font-mono'],
  ])('%j -> %s', (lists, merged) => {
    expect(mergeClasses(...lists)).toBe(merged);
  });
});
