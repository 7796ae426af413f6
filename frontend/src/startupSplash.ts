// The loading page's splash (#startup-splash in index.html): its loading and failure states, in the
// current language, and its removal. Used by the bootstrap script (main script not loadable) and by
// the start-up gate. Its words come with the loading page itself: when the main script cannot load,
// neither can the translation tables that travel with it.
import { FALLBACK_LANGUAGE, type LanguageCode, readStoredLanguage } from './i18n/languages';

interface SplashTexts {
  loading: string;
  failed: string;
  retry: string;
}

const TEXTS: Record<LanguageCode, SplashTexts> = {
  zh: { loading: '正在加载，请稍候…', failed: '启动未完成，请重试。', retry: '重试' },
  en: {
    loading: 'Loading, please wait…',
    failed: 'Unable to finish starting the app. Please try again.',
    retry: 'Retry',
  },
  'zh-TW': { loading: '正在載入，請稍候…', failed: '啟動未完成，請重試。', retry: '重試' },
  ja: {
    loading: '読み込み中です。しばらくお待ちください…',
    failed: 'アプリの起動を完了できませんでした。もう一度お試しください。',
    retry: '再試行',
  },
  ko: {
    loading: '불러오는 중입니다. 잠시만 기다려 주세요…',
    failed: '앱 시작을 완료하지 못했습니다. 다시 시도해 주세요.',
    retry: '다시 시도',
  },
};

// The page's language (marked on its root by the bootstrap script) along the tables' chain:
// zh-TW, then zh, then English.
export function splashTexts(code = document.documentElement.lang || readStoredLanguage()): SplashTexts {
  const texts: Partial<Record<string, SplashTexts>> = TEXTS;
  return texts[code] ?? texts[code.split('-')[0] ?? ''] ?? TEXTS[FALLBACK_LANGUAGE];
}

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
  const texts = splashTexts();
  splash?.setAttribute('aria-busy', failed ? 'false' : 'true');
  if (message) message.textContent = failed ? texts.failed : texts.loading;
  if (spinner) spinner.hidden = failed;
  if (button) {
    button.textContent = failed ? texts.retry : '';
    button.hidden = !failed;
    button.onclick = retry ?? null;
  }
}

// Removes the splash on the next frame; the returned function cancels a removal not yet done.
export function dismissStartupSplash(): () => void {
  const frame = requestAnimationFrame(() => parts().splash?.remove());
  return () => cancelAnimationFrame(frame);
}
