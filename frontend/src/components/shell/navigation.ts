// The six destinations of the sidebar, the palette and the digit shortcuts, and the active rule.
import { History, House, LifeBuoy, Settings, Wallet, Wrench, type LucideIcon } from 'lucide-react';

export interface NavigationItem {
  id: string;
  labelKey: string;
  path: string;
  icon: LucideIcon;
}

export const navigationItems: readonly NavigationItem[] = [
  { id: 'dashboard', labelKey: 'nav.dashboard', path: '/', icon: House },
  { id: 'assets', labelKey: 'nav.assets', path: '/assets', icon: Wallet },
  { id: 'snapshots', labelKey: 'nav.snapshots', path: '/snapshots', icon: History },
  { id: 'tools', labelKey: 'nav.tools', path: '/tools', icon: Wrench },
  { id: 'settings', labelKey: 'nav.settings', path: '/settings', icon: Settings },
  { id: 'help', labelKey: 'nav.help', path: '/help', icon: LifeBuoy },
];

// Screen titles by exact path; every other path shows the product name (or a breadcrumb).
export const routeTitleKeys: Readonly<Record<string, string>> = {
  '/': 'nav.dashboard',
  '/assets': 'nav.assets',
  '/snapshots': 'nav.snapshots',
  '/tools': 'nav.tools',
  '/settings': 'nav.settings',
};

// "/" is active only on "/"; another item on its path and everything below it.
export function isActivePath(itemPath: string, currentPath: string): boolean {
  if (itemPath === '/') return currentPath === '/';
  return currentPath === itemPath || currentPath.startsWith(`${itemPath}/`);
}
