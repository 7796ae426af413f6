// The title block of a screen: title and subtitle at the left, the screen's actions at the right.
import type { ReactNode } from 'react';

import { mergeClasses } from '../lib/mergeClasses';

interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  className?: string;
}

export function PageHeader({ title, subtitle, actions, className }: PageHeaderProps) {
  return (
    <header data-testid="page-header" className={mergeClasses('mb-8 flex items-end justify-between gap-4', className)}>
      <div className="min-w-0">
        <h1 className="text-large-title truncate">{title}</h1>
        {subtitle && <p className="text-foreground-secondary mt-1.5">{subtitle}</p>}
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2.5">{actions}</div>}
    </header>
  );
}
