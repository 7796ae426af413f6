// Every settings write reads the record again right before it and sends it whole, changing only the
// caller's fields, so a value another card or the lock screen wrote is never lost.
import { getSettings, saveSettings } from '../../api/commandApi';
import type { AppSettings, AppSettingsSent } from '../../api/types';

export async function updateSettings(
  change: (current: AppSettings) => Partial<AppSettingsSent>,
): Promise<AppSettingsSent> {
  const current = await getSettings();
  const next = { ...current, ...change(current) };
  await saveSettings(next);
  return next;
}

export const reloadPageAfter = (ms: number) => setTimeout(() => window.location.reload(), ms);
