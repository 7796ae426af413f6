// The floating pill of row and tile actions: shown while the pointer is over its owner (a "group")
// or the focus is inside it, so Tab reaches every action.
import { type LucideIcon, Trash2 } from 'lucide-react';
import { type ReactNode, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ConfirmDialog } from '../../components/assets/ConfirmDialog';
import { HintTooltip } from '../../components/shell/HintTooltip';
import { mergeClasses } from '../../lib/mergeClasses';

export function HoverActions({ className, children }: { className?: string; children: ReactNode }) {
  return (
    <div
      className={mergeClasses(
        'glass-panel pointer-events-none absolute flex items-center gap-0.5 rounded-full p-0.5 opacity-0 transition-opacity group-hover:pointer-events-auto group-hover:opacity-100 focus-within:pointer-events-auto focus-within:opacity-100',
        className,
      )}
    >
      {children}
    </div>
  );
}

interface HoverActionProps {
  icon: LucideIcon;
  label: string;
  onPress: () => void;
  destructive?: boolean;
  disabled?: boolean;
  testId?: string;
}

export function HoverAction({ icon: Icon, label, onPress, destructive, disabled, testId }: HoverActionProps) {
  return (
    <HintTooltip label={label}>
      <button
        type="button"
        data-testid={testId}
        aria-label={label}
        aria-disabled={disabled || undefined}
        className={mergeClasses(
          'hover:bg-muted rounded-full p-1.5 focus-visible:opacity-100',
          destructive && 'text-destructive',
          disabled && 'cursor-not-allowed opacity-40',
        )}
        onClick={(event) => {
          event.stopPropagation();
          if (!disabled) onPress();
        }}
        onKeyDown={(event) => event.stopPropagation()}
      >
        <Icon className="size-3.5" />
      </button>
    </HintTooltip>
  );
}

interface DeleteActionProps {
  testId: string;
  label: string;
  title: string;
  description: string;
  onConfirm: () => void;
}

// The pill's delete, asked first in a confirmation of its own. Only for owners without a click
// handler of their own: the dialog's clicks reach the owner through the component tree.
export function DeleteAction({ testId, label, title, description, onConfirm }: DeleteActionProps) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  return (
    <>
      <HoverAction testId={testId} icon={Trash2} destructive label={label} onPress={() => setConfirming(true)} />
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        destructive
        title={title}
        description={description}
        confirmLabel={t('common.delete')}
        onConfirm={onConfirm}
      />
    </>
  );
}
