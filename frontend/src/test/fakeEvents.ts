// A stand-in for the bridge's listen(): records handlers so a test can emit events, and lets the
// test decide when a subscription completes.
import { vi } from 'vitest';

import type { EventHandler, Unlisten } from '../api/subscribe';
import { deferred } from './deferred';

export function fakeEvents() {
  const handlers = new Map<string, Set<EventHandler>>();
  const unlistened: string[] = [];
  let hold: ReturnType<typeof deferred<void>> | null = null;
  const listen = vi.fn(async (event: string, handler: EventHandler): Promise<Unlisten> => {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event)!.add(handler);
    if (hold) await hold.promise;
    return () => {
      unlistened.push(event);
      handlers.get(event)!.delete(handler);
    };
  });
  return {
    listen,
    emit: (event: string, payload: unknown) => handlers.get(event)?.forEach((handler) => handler(payload)),
    // Subscriptions made from now on complete only at release().
    holdSubscriptions() {
      hold = deferred<void>();
      return hold.resolve;
    },
    unlistened,
  };
}
