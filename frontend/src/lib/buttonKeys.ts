import type { KeyboardEvent } from 'react';

// Whether a key press activates an element with role="button" (Enter or Space, as a real button);
// when it does, the key's own effect (Space scrolling the page) is stopped.
export function activatesButton(event: KeyboardEvent): boolean {
  if (event.key !== 'Enter' && event.key !== ' ') return false;
  event.preventDefault();
  return true;
}
