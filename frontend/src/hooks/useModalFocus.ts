// Focus for a modal surface of our own (the currency set-up, the lock layer): while `active`, Tab
// and Shift+Tab cycle inside the element, the element (or its marked control) takes the focus, and
// when it ends the focus goes back to where it was. The library dialogs do the same themselves.
import { useEffect, useRef } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])';

export function useModalFocus<T extends HTMLElement>(active = true, focusKey: unknown = null) {
  const ref = useRef<T>(null);

  useEffect(() => {
    const container = ref.current;
    if (!active || !container) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      const focusable = [...container.querySelectorAll<HTMLElement>(FOCUSABLE)];
      const first = focusable.at(0);
      const last = focusable.at(-1);
      if (!first || !last) return event.preventDefault();
      const inside = container.contains(document.activeElement);
      if (event.shiftKey && (document.activeElement === first || !inside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      if (opener?.isConnected) opener.focus();
    };
  }, [active]);

  // The control marked data-autofocus, else the container; again whenever focusKey changes.
  useEffect(() => {
    const container = ref.current;
    if (!active || !container) return;
    const target = container.querySelector<HTMLElement>('[data-autofocus]') ?? container;
    // The surfaces stand fixed in the window: scrolling to the control would only cost a layout.
    target.focus({ preventScroll: true });
  }, [active, focusKey]);

  return ref;
}
