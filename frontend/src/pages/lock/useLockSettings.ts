// The lock screen's reading of the settings at each lock, and the biometric attempt.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getSettings } from '../../api/commandApi';
import { authenticateBiometric, biometricStatus } from '../../api/shellApi';
import { lockStore } from '../../stores/lockStore';

export interface LockSettings {
  passwordEnabled: boolean;
  biometricsEnabled: boolean;
  verifier: string | null;
}

const BIOMETRIC_DELAY_MS = 100;
const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function useLockSettings(isLocked: boolean) {
  const { t } = useTranslation();
  const [loading, setLoading] = useState(true);
  const [settings, setSettings] = useState<LockSettings | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The settings could not be read: the error pill offers a retry.
  const [failed, setFailed] = useState(false);
  const [reading, setReading] = useState(0);
  // The settings of the current lock, for an attempt that finishes later.
  const current = useRef<LockSettings | null>(null);

  const tryBiometrics = useCallback(
    async (silent: boolean, forLock: LockSettings | null = current.current) => {
      setError(null);
      await wait(BIOMETRIC_DELAY_MS);
      const passwordEnabled = forLock?.passwordEnabled === true;
      let status: { biometryType?: number } | null;
      try {
        status = await biometricStatus();
      } catch (failure) {
        console.warn('Biometric plugin not found or unsupported:', failure);
        if (!passwordEnabled) lockStore.getState().unlockApp();
        return;
      }
      if (!status || !status.biometryType) {
        console.warn('Biometrics not supported on this device natively.');
        if (!passwordEnabled) lockStore.getState().unlockApp();
        return;
      }
      try {
        await authenticateBiometric(t('lockScreen.biometricPrompt'));
        lockStore.getState().unlockApp();
      } catch (failure) {
        console.error('Biometric Auth Failed:', failure);
        if (!silent) setError(t('lockScreen.biometricFailed'));
      }
    },
    [t],
  );

  useEffect(() => {
    if (!isLocked) return;
    let live = true;
    setLoading(true);
    setError(null);
    setFailed(false);
    getSettings().then(
      (record) => {
        if (!live) return;
        const loaded = {
          passwordEnabled: record.app_lock_enabled === true,
          biometricsEnabled: record.biometrics_enabled === true,
          verifier: record.app_lock_password,
        };
        current.current = loaded;
        setSettings(loaded);
        setLoading(false);
        if (loaded.biometricsEnabled) void tryBiometrics(true, loaded);
      },
      (failure: unknown) => {
        if (!live) return;
        console.error('Failed to load settings for lock screen:', failure);
        current.current = null;
        setSettings(null);
        setError(String(failure));
        setFailed(true);
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [isLocked, reading, tryBiometrics]);

  const reload = useCallback(() => setReading((n) => n + 1), []);

  return { loading, settings, error, setError, failed, reload, tryBiometrics };
}
