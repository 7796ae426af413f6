// A small confirmation before a destructive or bulk operation; confirming closes it at once.
import { TriangleAlert } from 'lucide-react';
import { Dialog } from 'radix-ui';
import { useTranslation } from 'react-i18next';

import { useFocusReturn } from '../../hooks/useFocusReturn';
import { buttonClass, destructiveButtonClass, outlineButtonClass } from './ModalDialog';

interface ConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  destructive?: boolean;
  onConfirm: () => void;
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  const { t } = useTranslation();
  const { open, onOpenChange, title, description, destructive = false, onConfirm } = props;
  const returnFocus = useFocusReturn(open);
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/40 backdrop-blur-sm" />
        <Dialog.Content
          data-testid="confirm-dialog"
          onCloseAutoFocus={returnFocus}
          className="bg-background fixed top-1/2 left-1/2 z-50 w-[calc(100%-2rem)] max-w-sm -translate-x-1/2 -translate-y-1/2 rounded-2xl border p-6 shadow-xl"
        >
          <div className="flex items-center gap-3">
            {destructive && (
              <span className="bg-destructive/15 text-destructive flex size-10 shrink-0 items-center justify-center rounded-full">
                <TriangleAlert className="size-5" />
              </span>
            )}
            <Dialog.Title className="text-base font-semibold">{title}</Dialog.Title>
          </div>
          <Dialog.Description className={description ? 'text-muted-foreground mt-2 text-sm' : 'sr-only'}>
            {description ?? title}
          </Dialog.Description>
          <div className="mt-2 flex justify-end gap-2 pt-2">
            <button type="button" className={outlineButtonClass} onClick={() => onOpenChange(false)}>
              {props.cancelLabel ?? t('common.cancel', '取消')}
            </button>
            <button
              type="button"
              data-testid="confirm-submit"
              className={destructive ? destructiveButtonClass : buttonClass}
              onClick={() => {
                onConfirm();
                onOpenChange(false);
              }}
            >
              {props.confirmLabel ?? t('common.confirm', '确认')}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
