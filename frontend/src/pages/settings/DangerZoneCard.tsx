// Factory reset behind a typed confirmation word; in sandbox mode only a notice.
import { LoaderCircle, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { factoryReset } from '../../api/commandApi';
import {
  destructiveButtonClass,
  fieldClass,
  ModalDialog,
  outlineButtonClass,
} from '../../components/assets/ModalDialog';
import { appSessionStore } from '../../stores/appSessionStore';
import { isResetConfirmed, RESET_WORD } from './settingsRules';
import { mutedPanelClass, SettingRow, SettingsCard } from './SettingsParts';
import type { PageOperation } from './usePageOperation';

export function DangerZoneCard({ operation }: { operation: PageOperation }) {
  const { t } = useTranslation();
  const sandbox = appSessionStore((state) => state.isSandboxMode);
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState('');
  const { busy, run } = operation;

  if (sandbox) {
    return (
      <div data-testid="danger-zone-sandbox" className={mutedPanelClass}>
        <p className="flex items-center gap-2 font-semibold">
          <Trash2 className="size-4" />
          {t('settings.dataManagement.dangerZone.title')}
        </p>
        <p className="mt-1">{t('settings.dataManagement.dangerZone.disabledInSandbox')}</p>
      </div>
    );
  }

  // The word is asked for afresh at every opening.
  const openDialog = () => {
    setTyped('');
    setOpen(true);
  };
  const confirm = async () => {
    const done = await run(
      async () => {
        await factoryReset();
        return t('settings.dataManagement.dangerZone.factoryReset.success');
      },
      { log: 'Reset failed:', text: (error) => t('settings.dataManagement.dangerZone.factoryReset.error', { error }) },
      1500,
    );
    if (done) setOpen(false);
  };

  return (
    <SettingsCard
      testId="danger-zone"
      className="border-destructive/40"
      icon={<Trash2 className="text-destructive size-5" />}
      title={<span className="text-destructive">{t('settings.dataManagement.dangerZone.title')}</span>}
      description={t('settings.dataManagement.dangerZone.description')}
    >
      <SettingRow
        title={t('settings.dataManagement.dangerZone.factoryReset.title')}
        description={t('settings.dataManagement.dangerZone.factoryReset.description')}
      >
        <button type="button" className={destructiveButtonClass} onClick={openDialog}>
          {t('settings.dataManagement.dangerZone.factoryReset.button')}
        </button>
      </SettingRow>
      <ModalDialog
        open={open}
        onClose={() => setOpen(false)}
        title={t('settings.dataManagement.dangerZone.factoryReset.dialog.title')}
        description={t('settings.dataManagement.dangerZone.factoryReset.dialog.description')}
      >
        <div className="space-y-2">
          <label htmlFor="confirm" className="text-sm font-medium">
            {t('settings.dataManagement.dangerZone.factoryReset.dialog.typeToConfirm')}
          </label>
          <input
            id="confirm"
            value={typed}
            placeholder={RESET_WORD}
            autoComplete="off"
            onChange={(event) => setTyped(event.target.value)}
            className={fieldClass}
          />
        </div>
        <div className="flex justify-end gap-2 pt-4">
          <button type="button" className={outlineButtonClass} onClick={() => setOpen(false)}>
            {t('settings.dataManagement.dangerZone.factoryReset.dialog.cancel')}
          </button>
          <button
            type="button"
            className={destructiveButtonClass}
            disabled={!isResetConfirmed(typed) || busy}
            onClick={() => void confirm()}
          >
            {busy && <LoaderCircle className="size-4 animate-spin" />}
            {t('settings.dataManagement.dangerZone.factoryReset.dialog.confirm')}
          </button>
        </div>
      </ModalDialog>
    </SettingsCard>
  );
}
