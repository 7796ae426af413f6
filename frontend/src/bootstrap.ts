// The loading page's script: starts the first screen's calls, picks the language, marks the page with
// it, shows the splash's loading state, lets it paint, then loads the main script with its style
// sheet. If that load fails, the splash offers a retry that reloads the page.
import i18n from './i18n';
import { applyDocumentLanguage, readStoredLanguage } from './i18n/languages';
import { preloadPage } from './pages/pageModules';
import { startFirstCalls } from './startupCalls';
import { showStartupSplash } from './startupSplash';

startFirstCalls(window.location.pathname);
applyDocumentLanguage(i18n.language || readStoredLanguage());
showStartupSplash();

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

async function loadMainScript(): Promise<void> {
  // Two frames: the first paints the splash's text, the second starts after that paint.
  await nextFrame();
  await nextFrame();
  // The first screen's code loads beside the main script rather than after it.
  preloadPage(window.location.pathname);
  // The build's preload step attaches the style sheet and the script preload (unless present) and
  // waits for the style sheet before the script runs; either failing rejects this import.
  await import('./main');
}

loadMainScript().catch((error: unknown) => {
  console.error('Failed to load application:', error);
  showStartupSplash(() => window.location.reload());
});
