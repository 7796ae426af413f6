// Gives the focus back, when a dialog closes, to what had it when the dialog opened. The dialog
// library does so only for a trigger of its own, which our dialogs (opened from any button, a menu or
// a shortcut) lack. The element is read in the render that opens the dialog, before a control in it
// takes the focus.
import { useState } from 'react';

export const focusedElement = (): HTMLElement | null =>
  document.activeElement instanceof HTMLElement && document.activeElement !== document.body
    ? document.activeElement
    : null;

// The handler for the dialog content's onCloseAutoFocus.
export function useFocusReturn(open: boolean): (event: Event) => void {
  const [opening, setOpening] = useState<{ open: boolean; from: HTMLElement | null }>({ open: false, from: null });
  if (open !== opening.open) setOpening({ open, from: open ? focusedElement() : opening.from });
  const from = opening.from;
  return (event) => {
    // A dialog opened as this one closed (the next step of a flow) keeps the focus it took.
    const next = focusedElement()?.closest('[role="dialog"]');
    if (!from?.isConnected && !next) return;
    event.preventDefault();
    if (!next) from?.focus();
  };
}
