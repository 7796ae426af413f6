// The application's root. For now a placeholder that stands where the shell and its screens go.
import { useEffect } from 'react';

import { removeStartupSplash } from './startupSplash';

export function AppRoot() {
  useEffect(removeStartupSplash, []);
  return (
    <main data-testid="app-placeholder" className="app-placeholder">
      <img src="/zantel-Icon.png" width={64} height={64} alt="" />
      <h1>zantel</h1>
    </main>
  );
}
