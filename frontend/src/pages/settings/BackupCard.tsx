// Backup export to a file the user picks, and import from one behind a warning. An import
// replaces every record, so the page reloads after it.
import { Download, LoaderCircle, Upload } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { exportData, importData } from '../../api/commandApi';
import { ConfirmDialog } from '../../components/assets/ConfirmDialog';
import { outlineButtonClass } from '../../components/assets/ModalDialog';
import { BACKUP_FILTER, openTextFile, saveTextFile } from '../../lib/textFiles';
import { backupFileName } from './settingsRules';
import { SettingsCard } from './SettingsParts';
import type { PageOperation } from './usePageOperation';

const KEY = 'settings.dataManagement.backupRestore';

export function BackupCard({ operation }: { operation: PageOperation }) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  const { busy, run } = operation;

  const exportBackup = () =>
    run(
      async () => {
        const document = await exportData();
        const saved = await saveTextFile(backupFileName(new Date()), JSON.stringify(document, null, 2), BACKUP_FILTER);
        return saved ? t(`${KEY}.export.success`) : null;
      },
      { log: 'Export failed:', text: (error) => t(`${KEY}.export.error`, { error }) },
    );

  const importBackup = () =>
    run(
      async () => {
        const text = await openTextFile(BACKUP_FILTER);
        if (text === null) return null;
        await importData(text);
        return t(`${KEY}.import.success`);
      },
      { log: 'Import failed:', text: (error) => t(`${KEY}.import.error`, { error }) },
      1500,
    );

  const spinnerOr = (Icon: typeof Upload) => (busy ? <LoaderCircle className="size-4 animate-spin" /> : <Icon className="size-4" />);

  return (
    <SettingsCard testId="backup-card" title={t(`${KEY}.title`)} description={t(`${KEY}.description`)}>
      <div className="grid gap-4 md:grid-cols-2">
        <div className="bg-muted/40 space-y-2 rounded-xl p-4">
          <h4 className="font-medium">{t(`${KEY}.export.title`)}</h4>
          <p className="text-muted-foreground text-sm">{t(`${KEY}.export.description`)}</p>
          <button type="button" className={outlineButtonClass} disabled={busy} onClick={() => void exportBackup()}>
            {spinnerOr(Download)}
            {t(`${KEY}.export.button`)}
          </button>
        </div>
        <div className="bg-muted/40 space-y-2 rounded-xl p-4">
          <h4 className="font-medium">{t(`${KEY}.import.title`)}</h4>
          <p className="text-muted-foreground text-sm">
            {t(`${KEY}.import.description`)}{' '}
            <strong className="text-destructive font-semibold">{t(`${KEY}.import.warning`)}</strong>
          </p>
          <button type="button" className={outlineButtonClass} disabled={busy} onClick={() => setConfirming(true)}>
            {spinnerOr(Upload)}
            {t(`${KEY}.import.button`)}
          </button>
        </div>
      </div>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title={t(`${KEY}.import.dialog.title`)}
        description={t(`${KEY}.import.dialog.description`)}
        cancelLabel={t(`${KEY}.import.dialog.cancel`)}
        confirmLabel={t(`${KEY}.import.dialog.confirm`)}
        destructive
        onConfirm={() => void importBackup()}
      />
    </SettingsCard>
  );
}
