// The settings page's small rules: the tab in the address, the backup's proposed name and the
// factory-reset confirmation word.

export type SettingsTab = 'general' | 'data' | 'advanced';

export const tabFromParam = (value: string | null): SettingsTab =>
  value === 'data' || value === 'advanced' ? value : 'general';

// "general" is the page's plain address.
export const paramForTab = (tab: SettingsTab): string | null => (tab === 'general' ? null : tab);

// zantel_backup_ + the UTC time to whole seconds without colons, e.g. 2026-01-15T093012.
export function backupFileName(now: Date): string {
  const stamp = now.toISOString().slice(0, 19).replaceAll(':', '');
  return `zantel_backup_${stamp}.json`;
}

export const RESET_WORD = 'RESET';

export const isResetConfirmed = (typed: string) => typed === RESET_WORD;
