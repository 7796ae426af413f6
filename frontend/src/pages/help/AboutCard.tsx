// The "about" topic: the version and the check for updates.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { checkForUpdates } from '../../api/commandApi';
import { outlineButtonClass } from '../../components/assets/ModalDialog';
import { useProgramVersion } from '../../hooks/useProgramVersion';
import { openExternalUrl } from '../../api/textFiles';
import { updateStore } from '../../stores/updateStore';
import { HighlightedText } from './HighlightedText';

type CheckState = 'idle' | 'checking' | 'upToDate' | 'error';

export function AboutCard({ query }: { query: string }) {
  const { t } = useTranslation();
  const version = useProgramVersion();
  const update = updateStore((state) => state.update);
  const [check, setCheck] = useState<CheckState>('idle');

  const runCheck = async () => {
    setCheck('checking');
    try {
      const found = await checkForUpdates();
      if (found) {
        updateStore.getState().setUpdate({ version: found.version, url: found.url });
        setCheck('idle');
      } else {
        setCheck('upToDate');
      }
    } catch {
      setCheck('error');
    }
  };

  return (
    <div className="space-y-4">
      <p className="text-foreground-secondary text-sm leading-relaxed">
        <HighlightedText text={t('help.content.about.description', { version })} query={query} />
      </p>
      <div className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          className={outlineButtonClass}
          disabled={check === 'checking'}
          onClick={() => void runCheck()}
        >
          {check === 'checking' ? t('settings.updates.checking') : t('settings.updates.checkForUpdates')}
        </button>
        {check === 'upToDate' && (
          <span data-testid="update-check-outcome" className="text-muted-foreground text-sm">
            {t('settings.updates.upToDate')}
          </span>
        )}
        {check === 'error' && (
          <span data-testid="update-check-outcome" className="text-destructive text-sm">
            {t('settings.updates.checkFailed')}
          </span>
        )}
        {update && (
          <button
            type="button"
            data-testid="update-download"
            className="bg-primary/10 text-primary inline-flex items-center gap-2 rounded-full px-3 py-1.5 text-sm font-medium"
            onClick={() => void openExternalUrl(update.url).catch((error) => console.error('Failed to open', error))}
          >
            <span className="bg-primary size-2 rounded-full" />
            {t('settings.updates.updateAvailable')}
            <span className="font-semibold">{t('settings.updates.downloadLatest', { version: update.version })}</span>
          </button>
        )}
      </div>
    </div>
  );
}
