// Puts "dark" on the root element for the dark appearance: theme "dark", or "system" while the
// system prefers dark (followed live while the theme is "system").
import { useEffect } from 'react';

import { appSessionStore } from '../stores/appSessionStore';

const DARK_QUERY = '(prefers-color-scheme: dark)';

export function useThemeClass(): void {
  const theme = appSessionStore((state) => state.theme);
  useEffect(() => {
    const system = typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
    const apply = () => {
      const dark = theme === 'dark' || (theme === 'system' && (system?.matches ?? false));
      document.documentElement.classList.toggle('dark', dark);
    };
    apply();
    if (theme !== 'system' || !system) return;
    system.addEventListener('change', apply);
    return () => system.removeEventListener('change', apply);
  }, [theme]);
}
