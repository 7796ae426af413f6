// The main script: page logging first, then the application in #root.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { installGlobalErrorLogging, pageLog } from './api/pageLog';
import { AppRoot } from './AppRoot';
import './main.css';

installGlobalErrorLogging();
pageLog.info('Application started').catch((error: unknown) => console.error(error));

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
