// General: language, appearance, and the two lock cards (the biometric one gives way to a notice
// in sandbox mode).
import { useTranslation } from 'react-i18next';

import { fieldClass } from '../../components/assets/ModalDialog';
import { LANGUAGES } from '../../i18n/languages';
import { mergeClasses } from '../../lib/mergeClasses';
import { appSessionStore, type Theme } from '../../stores/appSessionStore';
import { BiometricLockCard } from './BiometricLockCard';
import { PasswordLockCard } from './PasswordLockCard';
import { mutedPanelClass, SettingsCard } from './SettingsParts';
import { ThemePreview } from './ThemePreview';

const LANGUAGE_ORDER = ['en', 'zh', 'zh-TW', 'ja', 'ko'] as const;
const THEMES: Theme[] = ['light', 'dark', 'system'];

function LanguageCard() {
  const { t, i18n } = useTranslation();
  const offered = LANGUAGE_ORDER.map((code) => LANGUAGES.find((language) => language.code === code)!);
  const value = offered.some(({ code }) => code === i18n.language) ? i18n.language : '';
  return (
    <SettingsCard title={t('settings.language.title')} description={t('settings.language.description')}>
      <select
        id="language-select"
        aria-label={t('settings.language.title')}
        value={value}
        onChange={(event) => void i18n.changeLanguage(event.target.value)}
        className={fieldClass}
      >
        <option value="" disabled hidden>
          {t('settings.language.placeholder', 'Select language')}
        </option>
        {offered.map(({ code, name }) => (
          <option key={code} value={code}>
            {name}
          </option>
        ))}
      </select>
    </SettingsCard>
  );
}

function AppearanceCard() {
  const { t } = useTranslation();
  const theme = appSessionStore((state) => state.theme);
  return (
    <SettingsCard title={t('settings.theme.title')} description={t('settings.theme.description')}>
      <div className="grid grid-cols-3 gap-3">
        {THEMES.map((variant) => (
          <button
            key={variant}
            type="button"
            data-testid={`theme-${variant}`}
            aria-pressed={theme === variant}
            onClick={() => appSessionStore.getState().setTheme(variant)}
            className={mergeClasses(
              'flex flex-col gap-2 rounded-xl border p-2 text-sm',
              theme === variant ? 'border-primary ring-primary/30 ring-2' : 'hover:bg-muted/50',
            )}
          >
            <ThemePreview variant={variant} />
            {t(`settings.theme.${variant}`)}
          </button>
        ))}
      </div>
    </SettingsCard>
  );
}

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
