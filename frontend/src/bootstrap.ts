// The loading page's script: shows the loading state at once, then loads the main script with its
// style sheet; if that load fails, the splash offers a retry that reloads the page.
import { showStartupSplash } from './startupSplash';

showStartupSplash();
import('./main').catch((error: unknown) => {
  console.error('[ERROR] The main script failed to load', error);
  showStartupSplash(() => window.location.reload());
});
