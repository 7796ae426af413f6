// Joins class lists (falsy entries dropped) and lets the later of two conflicting utilities win.
// The type scale's text sizes (text-title1, ...) conflict with the other text sizes.
import { clsx, type ClassValue } from 'clsx';
import { extendTailwindMerge } from 'tailwind-merge';

export const TYPE_SCALE = [
  'large-title',
  'title1',
  'title2',
  'title3',
  'headline',
  'callout',
  'subhead',
  'footnote',
  'caption',
] as const;

const merge = extendTailwindMerge({ extend: { theme: { text: [...TYPE_SCALE] } } });

export function mergeClasses(...lists: ClassValue[]): string {
  return merge(clsx(lists));
}
