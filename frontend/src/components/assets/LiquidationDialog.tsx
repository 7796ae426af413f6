// Asks for the total proceeds of a position closed to zero; the owner records them.
import { X } from 'lucide-react';
import { useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';

import { focusedElement } from '../../hooks/useFocusReturn';
import { useModalFocus } from '../../hooks/useModalFocus';
import { mergeClasses } from '../../lib/mergeClasses';
import { refusalText } from '../../lib/refusalText';
import { MASKED_FIELD } from '../../pages/assets/display';
import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { buttonClass, fieldClass, outlineButtonClass } from './ModalDialog';

interface LiquidationDialogProps {
  isOpen: boolean;
  onClose: () => void;
  currency: string;
  onSubmit: (amount: number) => Promise<unknown>;
  titleKey?: string;
  descKey?: string;
  initialAmount?: number;
}

// The leading number of the text; zero and negative amounts count.
export function parseAmount(text: string): number | null {
  if (text.trim() === '') return null;
  const value = Number.parseFloat(text);
  return Number.isNaN(value) ? null : value;
}

export function LiquidationDialog(props: LiquidationDialogProps) {
  if (!props.isOpen) return null;
  // Mounted afresh at each opening (and for another proposed amount), so the field holds its text
  // from the first frame on: nothing typed into it can be replaced by a later reset.
  return <LiquidationPanel key={String(props.initialAmount)} {...props} />;
}

const initialText = (amount: number | undefined) =>
  amount !== undefined && Number.isFinite(amount) ? String(amount) : '';

function LiquidationPanel(props: LiquidationDialogProps) {
  const { t } = useTranslation();
  const privacy = privacyStore((state) => state.privacyMode);
  const { onClose, currency, onSubmit } = props;
  const [text, setText] = useState(() => initialText(props.initialAmount));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // what had the focus before the field took it, in this first render
  const [opener] = useState(focusedElement);

  const amount = parseAmount(text);
  const close = () => {
    if (!busy) onClose();
  };
  const panel = useModalFocus<HTMLFormElement>(true, null, { onEscape: close, opener });
  const confirm = async () => {
    if (amount === null) return;
    setBusy(true);
    setError(null);
    try {
      await onSubmit(amount);
    } catch (failure) {
      setError(refusalText(failure));
      setBusy(false);
    }
  };

  return createPortal(
    <div data-testid="liquidation-modal" className="fixed inset-0 z-[70] flex items-center justify-center">
      <div data-testid="liquidation-backdrop" className="absolute inset-0 bg-black/50" onClick={close} />
      <form
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby="liquidation-title"
        aria-describedby="liquidation-desc"
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy) void confirm();
        }}
        className="bg-background relative w-[calc(100%-2rem)] max-w-sm rounded-[20px] border p-5 shadow-xl"
      >
        <div className="flex items-center justify-between">
          <h2 id="liquidation-title" className="font-semibold">
            {t(props.titleKey ?? 'assets.liquidation.title')}
          </h2>
          <button type="button" aria-label="×" className="text-muted-foreground rounded p-1" onClick={close}>
            <X className="size-4" />
          </button>
        </div>
        <p id="liquidation-desc" className="text-muted-foreground mt-2 text-sm">
          {t(props.descKey ?? 'assets.liquidation.desc')}
        </p>
        <label htmlFor="liquidation-amount" className="mt-4 block text-sm font-medium">
          {t('assets.liquidation.sellAmount')}
        </label>
        <div className="mt-1.5 flex items-center gap-2">
          <span className="text-muted-foreground w-[5ch] shrink-0 text-right font-mono text-sm">
            {currencyStore.getState().getSymbolByCode(currency)}
          </span>
          <input
            id="liquidation-amount"
            type="number"
            step="any"
            autoFocus
            data-autofocus
            placeholder="0.00"
            className={mergeClasses(fieldClass, privacy && MASKED_FIELD)}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
        </div>
        {error && (
          <div role="alert" className="bg-destructive/10 text-destructive mt-3 rounded-lg px-3 py-2 text-sm">
            {error}
          </div>
        )}
        <div className="mt-4 grid grid-cols-2 gap-2">
          <button type="button" className={outlineButtonClass} disabled={busy} onClick={onClose}>
            {t('common.cancel')}
          </button>
          <button type="submit" className={buttonClass} disabled={busy || amount === null}>
            {busy ? t('snapshots.saving') : t('common.confirm')}
          </button>
        </div>
      </form>
    </div>,
    document.body,
  );
}
