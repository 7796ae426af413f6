// Whether the page looks dark now: theme "dark", or "system" while the system prefers dark.
import { appSessionStore } from '../stores/appSessionStore';
import { useMediaQuery } from './useMediaQuery';

export function useDarkLook(): boolean {
  const theme = appSessionStore((state) => state.theme);
  const systemDark = useMediaQuery('(prefers-color-scheme: dark)');
  return theme === 'dark' || (theme === 'system' && systemDark);
}
