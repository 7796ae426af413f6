// The lock layer over the whole window while the app is locked. Each lock reads the settings again:
// password, biometrics (a silent attempt first), or "Click to Enter" when nothing is configured.
// It fails closed: settings that cannot be read keep the app locked with a retry. Beneath it the
// children (rendered once its controls have been painted) stay mounted but inert, so neither
// pointer, keyboard nor shortcuts reach them.
import { ArrowRight, Fingerprint, Lock, LockOpen, ShieldAlert } from 'lucide-react';
import { AnimatePresence, motion } from 'motion/react';
import { type FormEvent, type ReactNode, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getSettings, saveSettings } from '../../api/commandApi';
import { AppIcon } from '../../components/AppIcon';
import { BrandWordmark } from '../../components/BrandWordmark';
import { titleBarHandlers } from '../../components/shell/windowActions';
import { WindowControls } from '../../components/shell/WindowControls';
import { useModalFocus } from '../../hooks/useModalFocus';
import { usePaintedOnce } from '../../hooks/usePaintedOnce';
import { useProgramVersion } from '../../hooks/useProgramVersion';
import { hashLockPassword, isPlainDigest, verifyLockPassword } from '../../lib/lockPassword';
import { mergeClasses } from '../../lib/mergeClasses';
import { lockStore } from '../../stores/lockStore';
import { useLockSettings } from './useLockSettings';

// After an unlock against the old plain digest: store the salted form in its place.
async function upgradeVerifier(password: string): Promise<void> {
  try {
    const verifier = await hashLockPassword(password);
    const settings = await getSettings();
    await saveSettings({ ...settings, app_lock_password: verifier });
  } catch (error) {
    console.error('Failed to upgrade the lock password:', error);
  }
}

export function LockScreen({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const isLocked = lockStore((state) => state.isLocked);
  const version = useProgramVersion();
  const lock = useLockSettings(isLocked);
  const [password, setPassword] = useState('');
  const focusKey = `${lock.loading}-${lock.settings?.passwordEnabled}-${lock.settings?.biometricsEnabled}`;
  const layer = useModalFocus<HTMLDivElement>(isLocked, focusKey);
  // Until the first unlock the screens beneath are laid out but not painted: at page load there is
  // nothing of them to see yet, and a blur over screens still loading redraws the whole window on
  // each of their frames (costly where the compositing runs on the processor).
  const everUnlocked = lockStore((state) => state.hasUnlocked);
  // At page load the screens beneath are first rendered once the lock's controls have been painted:
  // rendering them before would hold those controls back by the whole first screen, which nobody
  // sees until the unlock.
  const controlsPainted = usePaintedOnce(!lock.loading || !isLocked);
  const beneath = controlsPainted || !isLocked;

  async function submit(event: FormEvent) {
    event.preventDefault();
    lock.setError(null);
    if (password === '' || !lock.settings) return;
    const typed = password;
    const verifier = lock.settings.verifier;
    setPassword('');
    if (await verifyLockPassword(typed, verifier)) {
      lockStore.getState().unlockApp();
      if (isPlainDigest(verifier)) await upgradeVerifier(typed);
    } else {
      lock.setError(t('settings.security.password.incorrectPassword'));
    }
  }

  const settings = lock.settings;
  let description: string | null = null;
  if (settings?.passwordEnabled) description = t('settings.security.password.lockScreenDesc');
  else if (settings?.biometricsEnabled) description = t('lockScreen.biometricRequired');
  else if (settings) description = t('lockScreen.noSecurityConfigured');

  return (
    <>
      <div
        inert={isLocked}
        aria-hidden={isLocked || undefined}
        className={mergeClasses(isLocked && 'select-none', !everUnlocked && 'invisible')}
      >
        {beneath && children}
      </div>
      <AnimatePresence>
        {isLocked && (
          <motion.div
            key="lock"
            ref={layer}
            data-testid="lock-screen"
            tabIndex={-1}
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0, pointerEvents: 'none' }}
            transition={{ duration: 0.3 }}
            className={mergeClasses(
              'bg-background/60 fixed inset-0 z-[9999] flex flex-col items-center justify-center outline-none',
              // Over the unpainted screens a blur would only cost: it looks the same without one.
              everUnlocked && 'backdrop-blur-[40px]',
            )}
            {...titleBarHandlers}
          >
            <div className="absolute top-0 right-0 flex h-9 items-start">
              <WindowControls />
            </div>
            {lock.loading ? (
              <Lock className="text-muted-foreground size-10 animate-pulse" aria-hidden />
            ) : (
              <motion.div
                initial={{ y: 16, opacity: 0 }}
                animate={{ y: 0, opacity: 1 }}
                className="flex w-full max-w-sm flex-col items-center gap-5 px-6 text-center"
              >
                <AppIcon decorative className="size-28" />
                <h1 aria-label={t('lockScreen.title')}>
                  <BrandWordmark variant="lock" />
                </h1>
                {description && <p className="text-subhead text-foreground-secondary">{description}</p>}
                {lock.error && (
                  <div
                    role="alert"
                    className="bg-destructive/12 text-destructive text-footnote flex items-center gap-2 rounded-full px-3 py-1.5"
                  >
                    <ShieldAlert className="size-4 shrink-0" aria-hidden />
                    <span>{lock.error}</span>
                    {lock.failed && (
                      <button type="button" data-autofocus className="font-semibold underline" onClick={lock.reload}>
                        {t('common.retry')}
                      </button>
                    )}
                  </div>
                )}
                {settings?.passwordEnabled && (
                  <form onSubmit={(event) => void submit(event)} className="relative w-full">
                    <input
                      type="password"
                      data-autofocus
                      value={password}
                      onChange={(event) => setPassword(event.target.value)}
                      placeholder={t('settings.security.password.placeholder')}
                      aria-label={t('settings.security.password.placeholder')}
                      className="bg-card border-input text-callout h-12 w-full rounded-full border px-5 pr-12 text-center outline-none focus:ring-2 focus:ring-ring"
                    />
                    <button
                      type="submit"
                      disabled={password === ''}
                      aria-label={t('common.confirm')}
                      className="bg-primary text-primary-foreground absolute top-1.5 right-1.5 flex size-9 items-center justify-center rounded-full disabled:opacity-40"
                    >
                      <ArrowRight className="size-4" aria-hidden />
                    </button>
                  </form>
                )}
                {settings?.biometricsEnabled && (
                  <button
                    type="button"
                    onClick={() => void lock.tryBiometrics(false)}
                    className={mergeClasses(
                      'text-subhead flex h-11 items-center gap-2 rounded-full px-5 font-medium',
                      settings.passwordEnabled ? 'bg-secondary text-foreground' : 'bg-primary text-primary-foreground',
                    )}
                  >
                    <Fingerprint className="size-4" aria-hidden />
                    {t('settings.security.biometric.unlockButton')}
                  </button>
                )}
                {settings && !settings.passwordEnabled && !settings.biometricsEnabled && (
                  <button
                    type="button"
                    data-autofocus
                    onClick={() => lockStore.getState().unlockApp()}
                    className="bg-primary text-primary-foreground text-headline flex h-12 items-center gap-2 rounded-full px-8"
                  >
                    <LockOpen className="size-5" aria-hidden />
                    {t('lockScreen.clickToEnter')}
                  </button>
                )}
              </motion.div>
            )}
            {version && (
              <p className="text-caption text-muted-foreground absolute bottom-8">
                {t('lockScreen.version', { version })}
              </p>
            )}
          </motion.div>
        )}
      </AnimatePresence>
    </>
  );
}
