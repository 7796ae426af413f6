// The floating pill of row and tile actions: shown while the pointer is over its owner (a "group")
// or the focus is inside it, so Tab reaches every action.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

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
  onPress(): void;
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
