// The application's root: the theme, the change-event bridge and the update listener, then the
// start-up gate around a placeholder that stands where the shell and its screens go.
import { useTranslation } from 'react-i18next';

import { useDbChangedBridge } from './api/useDbChangedBridge';
import { useUpdateListener } from './api/useUpdateListener';
import { AppIcon } from './components/AppIcon';
import { Toaster } from './components/Toaster';
import { useThemeClass } from './hooks/useThemeClass';
import { StartupGate } from './StartupGate';

export function AppRoot() {
  useThemeClass();
  useDbChangedBridge();
  useUpdateListener();
  const { t } = useTranslation();
  return (
    <>
      <StartupGate>
        <main data-testid="app-placeholder" className="app-placeholder">
          <AppIcon decorative className="size-16" />
          <h1 className="text-title3">{t('common.appName')}</h1>
        </main>
      </StartupGate>
      <Toaster />
    </>
  );
}
