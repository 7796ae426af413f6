// Sandbox mode: the native database switch and the session flag change together, then the page
// reloads onto the other database.
import { LoaderCircle, TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { disableSandboxMode, enableSandboxMode, resetSandboxData } from '../../api/commandApi';
import { outlineButtonClass } from '../../components/assets/ModalDialog';
import { mergeClasses } from '../../lib/mergeClasses';
import { appSessionStore } from '../../stores/appSessionStore';
import { SettingRow, SettingsCard, Toggle } from './SettingsParts';
import type { PageOperation } from './usePageOperation';

export function SandboxCard({ operation }: { operation: PageOperation }) {
  const { t, i18n } = useTranslation();
  const sandbox = appSessionStore((state) => state.isSandboxMode);
  const { busy, run } = operation;
  const bare = (error: string) => error;

  const toggle = (on: boolean) =>
    run(
      async () => {
        await (on ? enableSandboxMode(i18n.language) : disableSandboxMode());
        appSessionStore.getState().setSandboxMode(on);
        return t(on ? 'settings.dataManagement.sandboxZone.enabled' : 'settings.dataManagement.sandboxZone.disabled');
      },
      { log: 'Sandbox toggle failed:', text: bare },
      1000,
    );

  const reset = () =>
    run(
      async () => {
        await resetSandboxData(i18n.language);
        return t('settings.dataManagement.sandboxZone.resetSuccess');
      },
      { log: 'Sandbox reset failed:', text: bare },
      1000,
    );

  return (
    <SettingsCard
      testId="sandbox-card"
      icon={<TriangleAlert className="size-5 text-orange-500" />}
      title={t('settings.dataManagement.sandboxZone.title')}
      description={t('settings.dataManagement.sandboxZone.description')}
    >
      <SettingRow
        title={t('settings.dataManagement.sandboxZone.toggle.title')}
        description={t('settings.dataManagement.sandboxZone.toggle.description')}
      >
        <Toggle
          id="sandbox-switch"
          label={t('settings.dataManagement.sandboxZone.toggle.title')}
          checked={sandbox}
          disabled={busy}
          onChange={(on) => void toggle(on)}
        />
      </SettingRow>
      {sandbox && (
        <div className="mt-4 border-t pt-4">
          <SettingRow
            title={t('settings.dataManagement.sandboxZone.reset.title')}
            description={t('settings.dataManagement.sandboxZone.reset.description')}
          >
            <button
              type="button"
              className={mergeClasses(outlineButtonClass, 'border-orange-500/50 text-orange-600')}
              disabled={busy}
              onClick={() => void reset()}
            >
              {busy && <LoaderCircle className="size-4 animate-spin" />}
              {t('settings.dataManagement.sandboxZone.reset.button')}
            </button>
          </SettingRow>
        </div>
      )}
    </SettingsCard>
  );
}
