// The drawn minimise, maximise and close buttons of the frameless window (inside zantel only).
import { Minus, Square, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { isShellPresent } from '../../lib/bridge';
import { mergeClasses } from '../../lib/mergeClasses';
import { windowAction } from './windowActions';

const BUTTON = 'flex h-8 w-10 items-center justify-center text-foreground-secondary transition-colors';

export function WindowControls() {
  const { t } = useTranslation();
  if (!isShellPresent()) return null;
  return (
    <div className="flex items-center" data-testid="window-controls">
      <button
        type="button"
        aria-label={t('titlebar.minimize')}
        className={mergeClasses(BUTTON, 'hover:bg-fill-secondary')}
        onClick={() => windowAction('minimize')}
      >
        <Minus className="size-4" aria-hidden />
      </button>
      <button
        type="button"
        aria-label={t('titlebar.maximize')}
        className={mergeClasses(BUTTON, 'hover:bg-fill-secondary')}
        onClick={() => windowAction('toggle_maximize')}
      >
        <Square className="size-3.5" aria-hidden />
      </button>
      <button
        type="button"
        aria-label={t('titlebar.close')}
        className={mergeClasses(BUTTON, 'hover:bg-[#e81123] hover:text-white')}
        onClick={() => windowAction('close')}
      >
        <X className="size-4" aria-hidden />
      </button>
    </div>
  );
}
