// Sandbox mode: the native database switch and the session flag change together, then the page
// reloads onto the other database.
import { LoaderCircle, TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { disableSandboxMode, enableSandboxMode, resetSandboxData } from '../../api/commandApi';
import { outlineButtonClass } from '../../components/assets/ModalDialog';
import { mergeClasses } from '../../lib/mergeClasses';
import { appSessionStore } from '../../stores/appSessionStore';
import { SettingsCard, Toggle } from './SettingsParts';
import type { PageOperation } from './usePageOperation';

const KEY = 'settings.dataManagement.sandboxZone';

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
        return t(on ? `${KEY}.enabled` : `${KEY}.disabled`);
      },
      { log: 'Sandbox toggle failed:', text: bare },
      1000,
    );

  const reset = () =>
    run(
      async () => {
        await resetSandboxData(i18n.language);
        return t(`${KEY}.resetSuccess`);
      },
      { log: 'Sandbox reset failed:', text: bare },
      1000,
    );

  return (
    <SettingsCard
      testId="sandbox-card"
      icon={<TriangleAlert className="size-5 text-orange-500" />}
      title={t(`${KEY}.title`)}
      description={t(`${KEY}.description`)}
    >
      <div className="flex items-center gap-3">
        <div className="min-w-0 flex-1">
          <p className="text-sm font-medium">{t(`${KEY}.toggle.title`)}</p>
          <p className="text-muted-foreground text-xs">{t(`${KEY}.toggle.description`)}</p>
        </div>
        <Toggle
          id="sandbox-switch"
          label={t(`${KEY}.toggle.title`)}
          checked={sandbox}
          disabled={busy}
          onChange={(on) => void toggle(on)}
        />
      </div>
      {sandbox && (
        <div className="mt-4 flex items-center gap-3 border-t pt-4">
          <div className="min-w-0 flex-1">
            <p className="text-sm font-medium">{t(`${KEY}.reset.title`)}</p>
            <p className="text-muted-foreground text-xs">{t(`${KEY}.reset.description`)}</p>
          </div>
          <button
            type="button"
            className={mergeClasses(outlineButtonClass, 'border-orange-500/50 text-orange-600')}
            disabled={busy}
            onClick={() => void reset()}
          >
            {busy && <LoaderCircle className="size-4 animate-spin" />}
            {t(`${KEY}.reset.button`)}
          </button>
        </div>
      )}
    </SettingsCard>
  );
}
