// Keeps an element where it stands on screen while what lies above it in the scrolling area grows or
// shrinks (a chart that appears after a save): the area scrolls by as much, and a page too short for
// that is given room below. Only while the person works in the element (their last press or focus
// was in it), so a page that is still filling in at its opening is not scrolled away from its top.
import { type RefObject, useLayoutEffect } from 'react';

// `shown`: whether the two elements are drawn (the hook looks for them again when it changes).
export function useKeepInPlace(
  anchor: RefObject<HTMLElement | null>,
  above: RefObject<HTMLElement | null>,
  shown: boolean,
) {
  useLayoutEffect(() => {
    const element = anchor.current;
    const watched = above.current;
    const scroller = document.getElementById('main-scroll-container');
    const page = element?.parentElement;
    if (!shown || !element || !watched || !scroller || !page) return;
    const onScreen = () => element.getBoundingClientRect().top;
    let kept = onScreen();
    let working = false;
    const notice = (event: Event) => {
      working = event.target instanceof Node && element.contains(event.target);
    };
    // a scroll of the person's own sets the place to keep; the scroll events of ours come a frame
    // later, after what grew meanwhile, and must not take that in
    let ours: number | null = null;
    const scrolled = () => {
      if (ours !== null && Math.abs(scroller.scrollTop - ours) < 1) return;
      ours = null;
      kept = onScreen();
    };
    const observer = new ResizeObserver(() => {
      if (working && Math.abs(onScreen() - kept) >= 0.5) {
        scroller.scrollTop += onScreen() - kept;
        const short = onScreen() - kept;
        if (short >= 0.5) {
          page.style.paddingBottom = `${(Number.parseFloat(page.style.paddingBottom) || 0) + short}px`;
          scroller.scrollTop += short;
        }
        ours = scroller.scrollTop;
      }
      kept = onScreen();
    });
    // the browser's own scroll anchoring would move the area as well, once it has scrolled
    const anchoring = scroller.style.overflowAnchor;
    scroller.style.overflowAnchor = 'none';
    document.addEventListener('pointerdown', notice, true);
    document.addEventListener('focusin', notice, true);
    scroller.addEventListener('scroll', scrolled, { passive: true });
    observer.observe(watched);
    return () => {
      observer.disconnect();
      document.removeEventListener('pointerdown', notice, true);
      document.removeEventListener('focusin', notice, true);
      scroller.removeEventListener('scroll', scrolled);
      scroller.style.overflowAnchor = anchoring;
    };
  }, [anchor, above, shown]);
}
