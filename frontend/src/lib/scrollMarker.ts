// Marks a scrolled element with "is-scrolling" until 900 ms after its last scroll event, so the
// style sheet shows its scroll-bar thumb only while it moves.
const SCROLL_CLASS = 'is-scrolling';
const HOLD_MS = 900;

export function installScrollMarker(): void {
  const timers = new WeakMap<Element, number>();
  document.addEventListener(
    'scroll',
    (event) => {
      const target = event.target;
      const element = target instanceof Element ? target : document.documentElement;
      element.classList.add(SCROLL_CLASS);
      window.clearTimeout(timers.get(element));
      timers.set(
        element,
        window.setTimeout(() => element.classList.remove(SCROLL_CLASS), HOLD_MS),
      );
    },
    { capture: true, passive: true },
  );
}
