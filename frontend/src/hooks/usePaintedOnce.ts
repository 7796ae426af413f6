// Whether a state has been on screen: false until the browser has painted a frame in which `shown`
// held, then true for good (also when `shown` falls again). The change renders as a transition, so
// what it brings in is rendered in slices between the frames and the events of the page.
import { startTransition, useEffect, useState } from 'react';

export function usePaintedOnce(shown: boolean): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    if (!shown || painted) return;
    let task: ReturnType<typeof setTimeout> | undefined;
    // A task queued from an animation frame runs after that frame has been painted.
    const frame = requestAnimationFrame(() => {
      task = setTimeout(() => startTransition(() => setPainted(true)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(task);
    };
  }, [shown, painted]);
  return painted;
}
