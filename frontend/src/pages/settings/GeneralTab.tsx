// General: language, appearance, and the two lock cards (the biometric one gives way to a notice
// in sandbox mode).
import { useTranslation } from 'react-i18next';

import { appSessionStore } from '../../stores/appSessionStore';
import { AppearanceCard } from './AppearanceCard';
import { BiometricLockCard } from './BiometricLockCard';
import { LanguageCard } from './LanguageCard';
import { PasswordLockCard } from './PasswordLockCard';
import { mutedPanelClass } from './SettingsParts';

export function GeneralTab() {
  const { t } = useTranslation();
  const sandbox = appSessionStore((state) => state.isSandboxMode);
  return (
    <div className="space-y-4">
      <div className="grid gap-4 md:grid-cols-2">
        <LanguageCard />
        <AppearanceCard />
      </div>
      <PasswordLockCard />
      {sandbox ? (
        <p data-testid="security-sandbox-notice" className={mutedPanelClass}>
          {t('settings.security.disabledInSandbox')}
        </p>
      ) : (
        <BiometricLockCard />
      )}
    </div>
  );
}
