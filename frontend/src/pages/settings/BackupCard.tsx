// Backup export to a file the user picks, and import from one behind a warning. An import
// replaces every record, so the page reloads after it.
import { Download, LoaderCircle, Upload } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { exportData, importData } from '../../api/commandApi';
import { ConfirmDialog } from '../../components/assets/ConfirmDialog';
import { outlineButtonClass } from '../../components/assets/ModalDialog';
import { BACKUP_FILTER, openTextFile, saveTextFile } from '../../api/textFiles';
import { backupFileName } from './settingsRules';
import { SettingsCard } from './SettingsParts';
import type { PageOperation } from './usePageOperation';

export function BackupCard({ operation }: { operation: PageOperation }) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  const { busy, run } = operation;

  const exportBackup = () =>
    run(
      async () => {
        const document = await exportData();
        const saved = await saveTextFile(backupFileName(new Date()), JSON.stringify(document, null, 2), BACKUP_FILTER);
        return saved ? t('settings.dataManagement.backupRestore.export.success') : null;
      },
      { log: 'Export failed:', text: (error) => t('settings.dataManagement.backupRestore.export.error', { error }) },
    );

  const importBackup = () =>
    run(
      async () => {
        const text = await openTextFile(BACKUP_FILTER);
        if (text === null) return null;
        await importData(text);
        return t('settings.dataManagement.backupRestore.import.success');
      },
      { log: 'Import failed:', text: (error) => t('settings.dataManagement.backupRestore.import.error', { error }) },
      1500,
    );

  const spinnerOr = (Icon: typeof Upload) =>
    busy ? <LoaderCircle className="size-4 animate-spin" /> : <Icon className="size-4" />;

  return (
    <SettingsCard
      testId="backup-card"
      title={t('settings.dataManagement.backupRestore.title')}
      description={t('settings.dataManagement.backupRestore.description')}
    >
      <div className="grid gap-4 md:grid-cols-2">
        <div className="bg-muted/40 space-y-2 rounded-xl p-4">
          <h3 className="font-medium">{t('settings.dataManagement.backupRestore.export.title')}</h3>
          <p className="text-muted-foreground text-sm">
            {t('settings.dataManagement.backupRestore.export.description')}
          </p>
          <button type="button" className={outlineButtonClass} disabled={busy} onClick={() => void exportBackup()}>
            {spinnerOr(Download)}
            {t('settings.dataManagement.backupRestore.export.button')}
          </button>
        </div>
        <div className="bg-muted/40 space-y-2 rounded-xl p-4">
          <h3 className="font-medium">{t('settings.dataManagement.backupRestore.import.title')}</h3>
          <p className="text-muted-foreground text-sm">
            {t('settings.dataManagement.backupRestore.import.description')}{' '}
            <strong className="text-destructive font-semibold">
              {t('settings.dataManagement.backupRestore.import.warning')}
            </strong>
          </p>
          <button type="button" className={outlineButtonClass} disabled={busy} onClick={() => setConfirming(true)}>
            {spinnerOr(Upload)}
            {t('settings.dataManagement.backupRestore.import.button')}
          </button>
        </div>
      </div>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title={t('settings.dataManagement.backupRestore.import.dialog.title')}
        description={t('settings.dataManagement.backupRestore.import.dialog.description')}
        cancelLabel={t('settings.dataManagement.backupRestore.import.dialog.cancel')}
        confirmLabel={t('settings.dataManagement.backupRestore.import.dialog.confirm')}
        destructive
        onConfirm={() => void importBackup()}
      />
    </SettingsCard>
  );
}
