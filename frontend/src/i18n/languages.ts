// The five display languages, the stored choice and the marks the language puts on the page's root
// element (the style sheet keys its CJK typography and its gain/loss colours on them).

export const LANGUAGE_STORAGE_KEY = 'zantel-language';
export const DEFAULT_LANGUAGE = 'zh';
export const FALLBACK_LANGUAGE = 'en';

export const LANGUAGES = [
  { code: 'zh', name: '简体中文' },
  { code: 'en', name: 'English' },
  { code: 'zh-TW', name: '繁體中文' },
  { code: 'ja', name: '日本語' },
  { code: 'ko', name: '한국어' },
] as const;

export type LanguageCode = (typeof LANGUAGES)[number]['code'];

const CJK = new Set<string>(['zh', 'zh-TW', 'ja', 'ko']);

// The stored code as it is (even one no picker offers), else the default; never the system's.
export function readStoredLanguage(): string {
  try {
    return localStorage.getItem(LANGUAGE_STORAGE_KEY) ?? DEFAULT_LANGUAGE;
  } catch {
    return DEFAULT_LANGUAGE;
  }
}

export function applyDocumentLanguage(code: string): void {
  const root = document.documentElement;
  root.lang = code;
  root.classList.toggle('lang-cjk', CJK.has(code));
  // Chinese convention: gains red, losses green.
  root.classList.toggle('pnl-red-up', code.startsWith('zh'));
}
