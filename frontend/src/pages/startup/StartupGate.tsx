// Holds the application back behind the loading page's splash until the native side has answered
// the start-up commands (base currency and settings); on failure the splash offers a retry that
// repeats both. Without a stored base currency the set-up comes first, under its own lock layer.
import { type ReactNode, useEffect, useState } from 'react';

import { getBaseCurrency, getSettings } from '../../api/commandApi';
import { dropEarlyAnswers } from '../../api/startupCalls';
import { currencyStore } from '../../stores/currencyStore';
import { lockStore } from '../../stores/lockStore';
import { dismissStartupSplash, showStartupSplash } from '../../startupSplash';
import { LockScreen } from '../lock/LockScreen';
import { CurrencySetup } from './CurrencySetup';

type GateState = 'loading' | 'currency' | 'ready';

export function StartupGate({ children }: { children: ReactNode }) {
  const [state, setState] = useState<GateState>('loading');
  // Raising it starts a new attempt; answers of an older attempt are dropped.
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let current = true;
    showStartupSplash();
    Promise.all([getBaseCurrency(), getSettings()]).then(
      ([code, settings]) => {
        if (!current) return;
        currencyStore.getState().setBaseCurrency(code || null);
        const lockConfigured = settings.app_lock_enabled === true || settings.biometrics_enabled === true;
        // A first-run user meets the set-up, not the lock screen.
        if (!code && !lockConfigured) lockStore.getState().unlockApp();
        setState(code ? 'ready' : 'currency');
      },
      (error: unknown) => {
        if (!current) return;
        console.error('Failed to initialize application:', error);
        showStartupSplash(() => {
          // A retry asks again: the answers asked for at page load may hold the same failure.
          dropEarlyAnswers();
          setAttempt((n) => n + 1);
        });
      },
    );
    return () => {
      current = false;
    };
  }, [attempt]);

  useEffect(() => (state === 'loading' ? undefined : dismissStartupSplash()), [state]);

  if (state === 'loading') return null;
  if (state === 'currency') {
    return (
      <LockScreen>
        <CurrencySetup onComplete={() => setState('ready')} />
      </LockScreen>
    );
  }
  return children;
}
