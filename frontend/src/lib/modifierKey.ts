// How a shortcut's modifier is written: "⌘" on Apple systems, else "Ctrl".
export const modifierKey = (userAgent: string) => (/mac|iphone|ipad|ipod/i.test(userAgent) ? '⌘' : 'Ctrl');

// The key cap of a shortcut with the modifier: "⌘K" on Apple systems, "Ctrl K" elsewhere.
export function shortcutCap(key: string, userAgent: string): string {
  const modifier = modifierKey(userAgent);
  return modifier === '⌘' ? `${modifier}${key}` : `${modifier} ${key}`;
}
