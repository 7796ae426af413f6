// The theme: light, dark or the system's, each shown by a small preview.
import { useTranslation } from 'react-i18next';

import { mergeClasses } from '../../lib/mergeClasses';
import { appSessionStore, type Theme } from '../../stores/appSessionStore';
import { SettingsCard } from './SettingsParts';
import { ThemePreview } from './ThemePreview';

const THEMES: Theme[] = ['light', 'dark', 'system'];

export function AppearanceCard() {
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
