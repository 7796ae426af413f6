// Writes each new route path into the program's log (the start path included, a repeat not).
import { useEffect, useRef } from 'react';
import { useLocation } from 'react-router';

import { pageLog } from './pageLog';

export function useRouteLogger(): void {
  const { pathname } = useLocation();
  const logged = useRef<string | null>(null);
  useEffect(() => {
    if (logged.current === pathname) return;
    logged.current = pathname;
    pageLog.info(`Route: ${pathname}`).catch(() => undefined);
  }, [pathname]);
}
