// The loading page's splash (#startup-splash in index.html): its loading and failure states, and
// its removal once the application has rendered.

// English texts of the keys startup.loading, startup.failed and common.retry.
const TEXTS = {
  loading: 'Loading, please wait…',
  failed: 'Unable to finish starting the app. Please try again.',
  retry: 'Retry',
};

function parts() {
  return {
    splash: document.getElementById('startup-splash'),
    spinner: document.getElementById('startup-spinner'),
    message: document.getElementById('startup-message'),
    retry: document.getElementById('startup-retry') as HTMLButtonElement | null,
  };
}

export function showStartupLoading(): void {
  const { splash, spinner, message, retry } = parts();
  if (!splash) return;
  splash.setAttribute('aria-busy', 'true');
  if (message) message.textContent = TEXTS.loading;
  if (spinner) spinner.hidden = false;
  if (retry) retry.hidden = true;
}

export function showStartupFailed(): void {
  const { splash, spinner, message, retry } = parts();
  if (!splash) return;
  splash.setAttribute('aria-busy', 'false');
  if (message) message.textContent = TEXTS.failed;
  if (spinner) spinner.hidden = true;
  if (retry) {
    retry.textContent = TEXTS.retry;
    retry.hidden = false;
    retry.onclick = () => window.location.reload();
  }
}

export function removeStartupSplash(): void {
  parts().splash?.remove();
}
