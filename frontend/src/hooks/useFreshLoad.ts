// Loads whenever `deps` change and applies only the reply of the newest load: a reply that arrives
// after a later load began, or after the component went away, is dropped.
import { type DependencyList, useEffect } from 'react';

export function useFreshLoad<T>(
  load: () => Promise<T>,
  onReply: (reply: T) => void,
  onFailure: (error: unknown) => void,
  deps: DependencyList,
) {
  useEffect(() => {
    let fresh = true;
    load().then(
      (reply) => fresh && onReply(reply),
      (error: unknown) => fresh && onFailure(error),
    );
    return () => {
      fresh = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}
