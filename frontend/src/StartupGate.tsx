// Holds the application back behind the loading page's splash until the native side has answered
// the start-up commands (base currency and settings); on failure the splash offers a retry that
// repeats both. Rendered once, by AppRoot, on the page's main thread.
import { type ReactNode, useEffect, useState } from 'react';

import { invoke } from './lib/bridge';
import { dismissStartupSplash, showStartupSplash } from './startupSplash';

type GateState = 'loading' | 'ready';

export function StartupGate({ children }: { children: ReactNode }) {
  const [state, setState] = useState<GateState>('loading');
  // Raising it starts a new attempt; answers of an older attempt are dropped.
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let current = true;
    showStartupSplash();
    Promise.all([invoke('get_base_currency'), invoke('get_settings')]).then(
      () => {
        if (current) setState('ready');
      },
      (error: unknown) => {
        if (!current) return;
        console.error('Failed to initialize application:', error);
        showStartupSplash(() => setAttempt((n) => n + 1));
      },
    );
    return () => {
      current = false;
    };
  }, [attempt]);

  useEffect(() => (state === 'loading' ? undefined : dismissStartupSplash()), [state]);

  return state === 'ready' ? children : null;
}
