// The loading page's splash (#startup-splash in index.html): its loading and failure states, in the
// current language, and its removal. Used by the bootstrap script (main script not loadable) and by
// the start-up gate.
import i18n from './i18n';

function parts() {
  return {
    splash: document.getElementById('startup-splash'),
    spinner: document.getElementById('startup-spinner'),
    message: document.getElementById('startup-message'),
    retry: document.getElementById('startup-retry') as HTMLButtonElement | null,
  };
}

// Without `retry`: the loading state. With it: the failure state, whose button runs `retry`.
export function showStartupSplash(retry?: () => void): void {
  const { splash, spinner, message, retry: button } = parts();
  const failed = retry !== undefined;
  splash?.setAttribute('aria-busy', failed ? 'false' : 'true');
  if (message) message.textContent = i18n.t(failed ? 'startup.failed' : 'startup.loading');
  if (spinner) spinner.hidden = failed;
  if (button) {
    button.textContent = failed ? i18n.t('common.retry') : '';
    button.hidden = !failed;
    button.onclick = retry ?? null;
  }
}

// Removes the splash on the next frame; the returned function cancels a removal not yet done.
export function dismissStartupSplash(): () => void {
  const frame = requestAnimationFrame(() => parts().splash?.remove());
  return () => cancelAnimationFrame(frame);
}
