// The settings screens' building blocks: the card, the switch and the notice box.
import { CircleAlert, CircleCheck, ShieldCheck } from 'lucide-react';
import { Switch } from 'radix-ui';
import type { ReactNode } from 'react';

import { mergeClasses } from '../../lib/mergeClasses';

interface SettingsCardProps {
  title: ReactNode;
  description?: ReactNode;
  icon?: ReactNode;
  footer?: ReactNode;
  className?: string;
  testId?: string;
  children?: ReactNode;
}

export function SettingsCard({ title, description, icon, footer, className, testId, children }: SettingsCardProps) {
  return (
    <section data-testid={testId} className={mergeClasses('bg-card rounded-2xl border', className)}>
      <header className="p-5 pb-3">
        <h2 className="flex items-center gap-2 font-semibold">
          {icon}
          {title}
        </h2>
        {description && <p className="text-muted-foreground mt-1 text-sm">{description}</p>}
      </header>
      {children && <div className="px-5 pb-5">{children}</div>}
      {footer && <footer className="flex items-center gap-2 border-t px-5 py-3">{footer}</footer>}
    </section>
  );
}

interface ToggleProps {
  id?: string;
  checked: boolean;
  disabled?: boolean;
  label?: string;
  onChange: (checked: boolean) => void;
}

export function Toggle({ id, checked, disabled, label, onChange }: ToggleProps) {
  return (
    <Switch.Root
      id={id}
      checked={checked}
      disabled={disabled}
      aria-label={label}
      onCheckedChange={onChange}
      className="data-[state=checked]:bg-primary bg-muted-foreground/30 relative h-6 w-10 shrink-0 rounded-full transition-colors disabled:opacity-50"
    >
      <Switch.Thumb className="block size-5 translate-x-0.5 rounded-full bg-white shadow transition-transform data-[state=checked]:translate-x-[18px]" />
    </Switch.Root>
  );
}

export type NoticeKind = 'success' | 'error';

export interface Notice {
  kind: NoticeKind;
  text: string;
}

interface NoticeBoxProps {
  kind: NoticeKind;
  title?: ReactNode;
  children?: ReactNode;
  testId?: string;
}

// Success in green accents, an error in the destructive style.
export function NoticeBox({ kind, title, children, testId }: NoticeBoxProps) {
  const Icon = kind === 'success' ? CircleCheck : CircleAlert;
  return (
    <div
      role={kind === 'error' ? 'alert' : 'status'}
      data-testid={testId}
      data-kind={kind}
      className={mergeClasses(
        'flex gap-3 rounded-xl border px-4 py-3 text-sm',
        kind === 'success'
          ? 'border-success/40 text-success'
          : 'border-destructive/40 bg-destructive/5 text-destructive',
      )}
    >
      <Icon className="mt-0.5 size-4 shrink-0" />
      <div className="min-w-0">
        {title && <p className="font-semibold">{title}</p>}
        {children && <div className="break-words">{children}</div>}
      </div>
    </div>
  );
}

export const mutedPanelClass = 'bg-muted/50 text-muted-foreground rounded-2xl border px-5 py-4 text-sm';

interface SettingRowProps {
  icon?: ReactNode;
  title: ReactNode;
  description: ReactNode;
  note?: ReactNode;
  // the row's control at its right
  children: ReactNode;
}

export function SettingRow({ icon, title, description, note, children }: SettingRowProps) {
  return (
    <div className="flex items-center gap-3">
      {icon}
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium">{title}</p>
        <p className="text-muted-foreground text-xs">{description}</p>
        {note}
      </div>
      {children}
    </div>
  );
}

// The shield of a lock row, tinted while the lock is on.
export function LockShield({ on, tint }: { on: boolean; tint: string }) {
  return (
    <span
      className={mergeClasses(
        'flex size-9 items-center justify-center rounded-xl',
        on ? tint : 'bg-muted text-muted-foreground',
      )}
    >
      <ShieldCheck className="size-5" />
    </span>
  );
}
