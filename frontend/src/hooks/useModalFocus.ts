// Focus for a modal surface of our own (the currency set-up, the lock layer, the menu sheet, the
// proceeds dialog): while `active`, Tab and Shift+Tab cycle inside the element, the element (or its
// marked control) takes the focus, Escape runs `onEscape` when given, and when it ends the focus goes
// back to where it was (or to `opener`, read by a surface whose field takes the focus as it is drawn).
import { useEffect, useRef } from 'react';

interface ModalFocusOptions {
  onEscape?: () => void;
  opener?: HTMLElement | null;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])';

export function useModalFocus<T extends HTMLElement>(
  active = true,
  focusKey: unknown = null,
  options: ModalFocusOptions = {},
) {
  const ref = useRef<T>(null);
  const escape = useRef(options.onEscape);
  useEffect(() => {
    escape.current = options.onEscape;
  });
  const givenOpener = options.opener;

  useEffect(() => {
    const container = ref.current;
    if (!active || !container) return;
    const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const opener = givenOpener !== undefined ? givenOpener : focused;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && escape.current) {
        event.preventDefault();
        escape.current();
        return;
      }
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
  }, [active, givenOpener]);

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
