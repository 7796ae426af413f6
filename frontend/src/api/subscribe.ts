import { type EventHandler, listen, type Unlisten } from './bridge';

export type { EventHandler, Unlisten };

// listen() for a component's lifetime: the returned function stops delivery at once and undoes the
// subscription, also one that completes only afterwards. A failed subscription is not retried.
export function subscribe<T = unknown>(event: string, handler: EventHandler<T>): () => void {
  let stopped = false;
  let unlisten: Unlisten | null = null;
  listen<T>(event, (payload) => {
    if (!stopped) handler(payload);
  }).then(
    (remove) => (stopped ? remove() : (unlisten = remove)),
    (error: unknown) => console.error(`Failed to listen to ${event}`, error),
  );
  return () => {
    stopped = true;
    unlisten?.();
  };
}
