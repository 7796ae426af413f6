// The main script, loaded by the bootstrap script: page logging, the scroll marker, the query cache,
// then the application in #root. Loading it does nothing yet: the bootstrap script fetches it beside
// the splash's first paint and starts the application after that paint.
import { QueryClientProvider } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { createQueryClient } from './api/queryClient';
import { installGlobalErrorLogging, pageLog } from './api/pageLog';
import { AppRoot } from './AppRoot';
import { installScrollMarker } from './lib/scrollMarker';
import './main.css';

export function startApplication(): void {
  installGlobalErrorLogging();
  pageLog.info('Application started').catch((error: unknown) => console.error(error));
  installScrollMarker();
  const queryClient = createQueryClient();

  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <AppRoot />
      </QueryClientProvider>
    </StrictMode>,
  );
}
