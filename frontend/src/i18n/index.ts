// The page's translation instance: the five tables bundled into the bootstrap script (every text is
// there from the first instant), the stored language, English as the last fallback. A code with a
// region part falls back to its bare language first (zh-TW -> zh -> en).
import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';

import { applyDocumentLanguage, FALLBACK_LANGUAGE, LANGUAGE_STORAGE_KEY, readStoredLanguage } from './languages';
import en from './locales/en.json';
import ja from './locales/ja.json';
import ko from './locales/ko.json';
import zhTW from './locales/zh-TW.json';
import zh from './locales/zh.json';

export const catalogue = { zh, en, 'zh-TW': zhTW, ja, ko } as const;

const resources = Object.fromEntries(Object.entries(catalogue).map(([code, table]) => [code, { translation: table }]));

void i18n.use(initReactI18next).init({
  resources,
  lng: readStoredLanguage(),
  fallbackLng: FALLBACK_LANGUAGE,
  interpolation: { escapeValue: false },
  initAsync: false,
  showSupportNotice: false,
});

// Subscribed after init, whose own notification must not store the start-up choice.
i18n.on('languageChanged', (code: string) => {
  try {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, code);
  } catch {
    // storage refused: the choice lasts for this page only
  }
  applyDocumentLanguage(code);
});

export default i18n;
