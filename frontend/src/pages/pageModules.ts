// Each screen's code is its own chunk, loaded when the screen is first opened. The loaders are plain
// dynamic imports (no React here), so the loading page can start the first screen's chunk while the
// main script is still on its way.
export const pageModules = {
  dashboard: () => import('./dashboard/DashboardPage').then((module) => module.DashboardPage),
  assets: () => import('./assets/AssetsPage').then((module) => module.AssetsPage),
  institution: () => import('./assets/InstitutionPage').then((module) => module.InstitutionPage),
  assetDetail: () => import('./assetDetail/AssetDetailPage').then((module) => module.AssetDetailPage),
  snapshots: () => import('./snapshots/SnapshotsPage').then((module) => module.SnapshotsPage),
  tools: () => import('./tools/ToolsPage').then((module) => module.ToolsPage),
  help: () => import('./help/HelpPage').then((module) => module.HelpPage),
  settings: () => import('./settings/SettingsPage').then((module) => module.SettingsPage),
  notFound: () => import('./notfound/NotFoundPage').then((module) => module.NotFoundPage),
} as const;

export type PageName = keyof typeof pageModules;

// The screen a path opens, as the router's table maps it.
export function pageForPath(pathname: string): PageName {
  const parts = pathname.split('/').filter(Boolean);
  if (parts.length === 0) return 'dashboard';
  const [first, second] = parts;
  if (first === 'assets') {
    if (parts.length === 1) return 'assets';
    if (second === 'institutions' && parts.length === 3) return 'institution';
    return parts.length === 2 ? 'assetDetail' : 'notFound';
  }
  if (parts.length === 1 && (first === 'snapshots' || first === 'tools' || first === 'help' || first === 'settings')) {
    return first;
  }
  return 'notFound';
}

// Starts loading the chunk of the screen at `pathname`; a failure is left to the screen's own load.
export function preloadPage(pathname: string): void {
  pageModules[pageForPath(pathname)]().catch(() => undefined);
}
