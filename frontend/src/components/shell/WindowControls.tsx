// The drawn minimise, maximise and close buttons of the frameless window; only in zantel's window,
// since a browser tab has no window for them to act on.
import { Minus, Square, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { isInWindow, windowOperation } from '../../api/shellApi';
import { mergeClasses } from '../../lib/mergeClasses';

const BUTTON = 'flex h-8 w-10 items-center justify-center text-foreground-secondary transition-colors';

const CONTROLS = [
  {
    label: 'titlebar.minimize',
    action: 'minimize',
    icon: <Minus className="size-4" aria-hidden />,
    hover: 'hover:bg-fill-secondary',
  },
  // toggles, so it also restores; its label stays
  {
    label: 'titlebar.maximize',
    action: 'toggle_maximize',
    icon: <Square className="size-3.5" aria-hidden />,
    hover: 'hover:bg-fill-secondary',
  },
  {
    label: 'titlebar.close',
    action: 'close',
    icon: <X className="size-4" aria-hidden />,
    hover: 'hover:bg-[#e81123] hover:text-white',
  },
] as const;

export function WindowControls() {
  const { t } = useTranslation();
  if (!isInWindow()) return null;
  return (
    <div className="flex items-center" data-testid="window-controls">
      {CONTROLS.map(({ label, action, icon, hover }) => (
        <button
          key={action}
          type="button"
          aria-label={t(label)}
          className={mergeClasses(BUTTON, hover)}
          onClick={() => windowOperation(action)}
        >
          {icon}
        </button>
      ))}
    </div>
  );
}
