// Ctrl/Cmd with one key, anywhere in the layout. While the app is locked the listener stays but
// does nothing, so no shortcut reaches the screens under the lock.
import { useEffect } from 'react';
import { useNavigate } from 'react-router';

import { navigationItems } from '../components/shell/navigation';
import { filterStore } from '../stores/filterStore';
import { lockStore } from '../stores/lockStore';
import { shellStore } from '../stores/shellStore';

export type ShortcutAction =
  | { kind: 'palette' }
  | { kind: 'sidebar' }
  | { kind: 'inspector' }
  | { kind: 'lock' }
  | { kind: 'go'; path: string }
  // a digit for the current path: handled, nothing to do
  | { kind: 'stay' };

export interface KeyFacts {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  inField: boolean;
  locked: boolean;
  path: string;
}

// The digit of a destination: its place among the navigation items.
export function digitPath(key: string): string | undefined {
  return /^[1-6]$/.test(key) ? navigationItems[Number(key) - 1]?.path : undefined;
}

// What a key press does: null leaves the key to the page and the browser; any action also
// suppresses the browser's own handling.
export function shortcutFor({ key, ctrlKey, metaKey, inField, locked, path }: KeyFacts): ShortcutAction | null {
  if (locked || !(ctrlKey || metaKey)) return null;
  const pressed = key.toLowerCase();
  if (inField && pressed !== 'k' && pressed !== 'f') return null;
  const destination = digitPath(pressed);
  if (destination) return destination === path ? { kind: 'stay' } : { kind: 'go', path: destination };
  switch (pressed) {
    case 'k':
      return { kind: 'palette' };
    case '\\':
      return { kind: 'sidebar' };
    case 'f':
      return { kind: 'inspector' };
    case 'l':
      return { kind: 'lock' };
    case '/':
      return { kind: 'go', path: '/help' };
    default:
      return null;
  }
}

function isField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

export function useGlobalShortcuts(): void {
  const navigate = useNavigate();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const action = shortcutFor({
        key: event.key,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        inField: isField(event.target),
        locked: lockStore.getState().isLocked,
        path: window.location.pathname,
      });
      if (action === null) return;
      event.preventDefault();
      const shell = shellStore.getState();
      switch (action.kind) {
        case 'palette':
          shell.setPaletteOpen(!shell.paletteOpen);
          break;
        case 'sidebar':
          shell.toggleSidebar();
          break;
        case 'inspector': {
          const open = !shell.inspectorOpen;
          shell.setInspectorOpen(open);
          filterStore.getState().setIsFilterOpen(open);
          break;
        }
        case 'lock':
          lockStore.getState().lockApp();
          break;
        case 'go':
          void navigate(action.path);
          break;
        case 'stay':
          break;
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [navigate]);
}
