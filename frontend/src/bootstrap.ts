// The loading page's script: starts the loading of the main script with its style sheet and the
// first screen's code, then the first screen's calls; picks the language, marks the page with it,
// shows the splash's loading state (its words come with this script), and starts the application
// once the language's tables are in and the splash has painted. If a load fails, the splash offers a
// retry that reloads the page.
import i18n, { translationsLoaded } from './i18n';
import { applyDocumentLanguage, readStoredLanguage } from './i18n/languages';
import { preloadPage } from './pages/pageModules';
import { startFirstCalls } from './api/startupCalls';
import { showStartupSplash } from './startupSplash';

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

// The build's preload step attaches the style sheet and the script preload (unless present) and
// waits for the style sheet before the script runs; either failing rejects this import. Both
// downloads start now, beside the splash's paint, and so does the first screen's code: ahead of the
// calls, which would otherwise hold the browser's few connections to the page's host while the
// native side answers them, and the code has further to go before it can use their answers.
const main = import('./main');
// A failure is met below, after the splash's loading state.
main.catch(() => undefined);
preloadPage(window.location.pathname);
startFirstCalls(window.location.pathname);
applyDocumentLanguage(i18n.language || readStoredLanguage());

async function loadMainScript(): Promise<void> {
  showStartupSplash();
  await translationsLoaded;
  // Two frames: the first paints the splash's text, the second starts after that paint.
  await nextFrame();
  await nextFrame();
  (await main).startApplication();
}

loadMainScript().catch((error: unknown) => {
  console.error('Failed to load application:', error);
  showStartupSplash(() => window.location.reload());
});
