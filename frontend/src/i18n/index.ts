// The page's translation instance: the stored language, English as the last fallback; a code with a
// region part falls back to its bare language first (zh-TW -> zh -> en). Each language's table is a
// chunk of its own: the loading page fetches the tables of the stored language's chain before it
// words the splash (`translationsLoaded`), and another language's when the user picks it.
import i18n, { type BackendModule, type ResourceKey } from 'i18next';
import { initReactI18next } from 'react-i18next';

import { applyDocumentLanguage, FALLBACK_LANGUAGE, LANGUAGE_STORAGE_KEY, readStoredLanguage } from './languages';

const tables = import.meta.glob<ResourceKey>('./locales/*.json', { import: 'default' });

const tableChunks: BackendModule = {
  type: 'backend',
  init: () => undefined,
  read(language, _namespace, callback) {
    const load = tables[`./locales/${language}.json`];
    // A code without a table of its own (one stored by hand) takes its texts from the rest of its chain.
    if (!load) return callback(null, {});
    load().then(
      (table) => callback(null, table),
      (error: unknown) => callback(error instanceof Error ? error : String(error), null),
    );
  },
};

export const translationsLoaded = i18n
  .use(tableChunks)
  .use(initReactI18next)
  .init({
    lng: readStoredLanguage(),
    fallbackLng: FALLBACK_LANGUAGE,
    interpolation: { escapeValue: false },
    showSupportNotice: false,
    // The tables are asked for within init, not a task later: the splash waits for them, and the
    // request then goes out ahead of the main script's and the start-up calls' on the few connections.
    initAsync: false,
  })
  .then(() => undefined);

// Subscribed after init, whose own notification must not store the start-up choice.
void translationsLoaded.then(() =>
  i18n.on('languageChanged', (code: string) => {
    try {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, code);
    } catch {
      // storage refused: the choice lasts for this page only
    }
    applyDocumentLanguage(code);
  }),
);

export default i18n;
