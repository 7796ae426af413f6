// The biometric lock switch. This program's shell has no biometric facility, so the status query
// fails, the note shows and the switch stays disabled; a stored "on" still shows as on.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getSettings } from '../../api/commandApi';
import { authenticateBiometric, biometricStatus } from '../../api/shellApi';
import { updateSettings } from './settingsRecord';
import { LockShield, SettingRow, SettingsCard, Toggle } from './SettingsParts';

export function BiometricLockCard() {
  const { t } = useTranslation();
  const [enabled, setEnabled] = useState(false);
  const [busy, setBusy] = useState(false);
  const [supported, setSupported] = useState(true);

  useEffect(() => {
    void (async () => {
      try {
        await biometricStatus();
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
      await authenticateBiometric(
        t(on ? 'settings.security.biometric.enablePrompt' : 'settings.security.biometric.disablePrompt'),
      );
      await updateSettings(() => ({ biometrics_enabled: on }));
      setEnabled(on);
    } catch (failure) {
      console.error('Failed to toggle biometrics:', failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <SettingsCard
      testId="biometric-lock-card"
      title={t('settings.security.biometric.title')}
      description={t('settings.security.biometric.description')}
    >
      <SettingRow
        icon={<LockShield on={enabled} tint="bg-primary/15 text-primary" />}
        title={t('settings.security.biometric.appLockTitle')}
        description={t(enabled ? 'settings.security.biometric.activeDesc' : 'settings.security.biometric.inactiveDesc')}
        note={
          !supported && (
            <p className="mt-1 text-xs text-amber-700 dark:text-amber-500">
              {t('settings.security.biometric.unsupported')}
            </p>
          )
        }
      >
        <Toggle
          label={t('settings.security.biometric.appLockTitle')}
          checked={enabled}
          disabled={busy || !supported}
          onChange={(on) => void toggle(on)}
        />
      </SettingRow>
    </SettingsCard>
  );
}
