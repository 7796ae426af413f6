// The biometric lock switch. This program's shell has no biometric facility, so the status query
// fails, the note shows and the switch stays disabled; a stored "on" still shows as on.
import { ShieldCheck } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getSettings } from '../../api/commandApi';
import { invoke } from '../../lib/bridge';
import { mergeClasses } from '../../lib/mergeClasses';
import { updateSettings } from './settingsRecord';
import { SettingsCard, Toggle } from './SettingsParts';

const KEY = 'settings.security.biometric';

export function BiometricLockCard() {
  const { t } = useTranslation();
  const [enabled, setEnabled] = useState(false);
  const [busy, setBusy] = useState(false);
  const [supported, setSupported] = useState(true);

  useEffect(() => {
    void (async () => {
      try {
        await invoke('shell:biometric.status');
      } catch {
        setSupported(false);
      }
      try {
        setEnabled((await getSettings()).biometrics_enabled === true);
      } catch (failure) {
        console.error('Failed to load settings:', failure);
      }
    })();
  }, []);

  const toggle = async (on: boolean) => {
    setBusy(true);
    try {
      await invoke('shell:biometric.authenticate', { reason: t(on ? `${KEY}.enablePrompt` : `${KEY}.disablePrompt`) });
      await updateSettings(() => ({ biometrics_enabled: on }));
      setEnabled(on);
    } catch (failure) {
      console.error('Failed to toggle biometrics:', failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <SettingsCard testId="biometric-lock-card" title={t(`${KEY}.title`)} description={t(`${KEY}.description`)}>
      <div className="flex items-center gap-3">
        <span
          className={mergeClasses(
            'flex size-9 items-center justify-center rounded-xl',
            enabled ? 'bg-primary/15 text-primary' : 'bg-muted text-muted-foreground',
          )}
        >
          <ShieldCheck className="size-5" />
        </span>
        <div className="min-w-0 flex-1">
          <p className="text-sm font-medium">{t(`${KEY}.appLockTitle`)}</p>
          <p className="text-muted-foreground text-xs">{t(enabled ? `${KEY}.activeDesc` : `${KEY}.inactiveDesc`)}</p>
          {!supported && <p className="mt-1 text-xs text-amber-600">{t(`${KEY}.unsupported`)}</p>}
        </div>
        <Toggle
          label={t(`${KEY}.appLockTitle`)}
          checked={enabled}
          disabled={busy || !supported}
          onChange={(on) => void toggle(on)}
        />
      </div>
    </SettingsCard>
  );
}
