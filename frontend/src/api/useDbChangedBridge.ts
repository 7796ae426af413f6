// Turns "db://changed" into one reload of everything shown: 150 ms after the last event of a burst,
// every cached query goes stale (mounted ones reload). The payload's source does not matter.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';

import { dropEarlyAnswers, isShellPresent } from './bridge';
import { subscribe } from './subscribe';

const QUIET_MS = 150;

export function useDbChangedBridge(): void {
  const client = useQueryClient();
  useEffect(() => {
    if (!isShellPresent()) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = subscribe('db://changed', () => {
      dropEarlyAnswers();
      clearTimeout(timer);
      timer = setTimeout(() => void client.invalidateQueries(), QUIET_MS);
    });
    return () => {
      clearTimeout(timer);
      stop();
    };
  }, [client]);
}
