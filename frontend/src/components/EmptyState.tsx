// The panel of an empty screen: a glyph in a rounded square, a title, an optional text and actions.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

import { mergeClasses } from '../lib/mergeClasses';

interface EmptyStateProps {
  icon: LucideIcon;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  className?: string;
}

export function EmptyState({ icon: Icon, title, description, action, className }: EmptyStateProps) {
  return (
    <div
      data-testid="empty-state"
      className={mergeClasses('flex flex-col items-center px-6 py-12 text-center', className)}
    >
      <div className="bg-fill flex size-16 items-center justify-center rounded-[20px]">
        <Icon className="text-muted-foreground size-7" strokeWidth={1.5} />
      </div>
      <h3 className="mt-4 text-lg font-semibold">{title}</h3>
      {description && <p className="text-muted-foreground mt-1 max-w-[20rem] text-sm">{description}</p>}
      {action && <div className="mt-4 flex flex-wrap justify-center gap-2">{action}</div>}
    </div>
  );
}
