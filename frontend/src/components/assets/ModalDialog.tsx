// The shared modal dialog of the asset screens: dimmed, blurred backdrop, a close cross, a title.
import { X } from 'lucide-react';
import { Dialog } from 'radix-ui';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { useFocusReturn } from '../../hooks/useFocusReturn';
import { mergeClasses } from '../../lib/mergeClasses';

interface ModalDialogProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  description?: ReactNode;
  width?: string;
  children: ReactNode;
}

export function ModalDialog({ open, onClose, title, description, width = 'max-w-md', children }: ModalDialogProps) {
  const { t } = useTranslation();
  const returnFocus = useFocusReturn(open);
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/40 backdrop-blur-sm" />
        <Dialog.Content
          onCloseAutoFocus={returnFocus}
          className={mergeClasses(
            'bg-background fixed top-1/2 left-1/2 z-50 w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 rounded-2xl border p-6 shadow-xl',
            width,
          )}
        >
          <Dialog.Title className="pr-8 text-lg font-semibold">{title}</Dialog.Title>
          {description ? (
            <Dialog.Description className="text-muted-foreground mt-1 text-sm">{description}</Dialog.Description>
          ) : (
            <Dialog.Description className="sr-only">{title}</Dialog.Description>
          )}
          <Dialog.Close
            aria-label={t('common.close', 'Close')}
            className="text-muted-foreground hover:text-foreground absolute top-4 right-4 rounded-md p-1"
          >
            <X className="size-4" />
          </Dialog.Close>
          <div className="mt-4">{children}</div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export const fieldClass =
  'bg-muted/60 focus-visible:ring-primary/50 w-full rounded-lg border-0 px-3 py-2 text-sm outline-none focus-visible:ring-2 disabled:opacity-50';
export const buttonClass =
  'bg-primary text-primary-foreground inline-flex items-center justify-center gap-2 rounded-lg px-4 py-2 text-sm font-medium disabled:opacity-50';
export const outlineButtonClass =
  'hover:bg-muted inline-flex items-center justify-center gap-2 rounded-lg border px-4 py-2 text-sm font-medium disabled:opacity-50';
export const destructiveButtonClass =
  'bg-destructive text-destructive-foreground inline-flex items-center justify-center gap-2 rounded-lg px-4 py-2 text-sm font-medium disabled:opacity-50';

export function Field({ label, htmlFor, children }: { label: ReactNode; htmlFor: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={htmlFor} className="text-sm font-medium">
        {label}
      </label>
      {children}
    </div>
  );
}
