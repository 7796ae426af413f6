import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import loadingPage from '../index.html?raw';
import i18n from './i18n';
import { showStartupSplash } from './startupSplash';

// The splash as the loading page holds it, and what a user sees of it.
function mountSplash() {
  const page = new DOMParser().parseFromString(loadingPage, 'text/html');
  document.body.replaceChildren(page.getElementById('startup-splash')!);
}

const state = () => {
  const retry = document.getElementById('startup-retry') as HTMLButtonElement;
  return {
    message: document.getElementById('startup-message')!.textContent,
    spinner: !document.getElementById('startup-spinner')!.hidden,
    retry: retry.hidden ? null : retry.textContent,
    busy: document.getElementById('startup-splash')!.getAttribute('aria-busy'),
  };
};

describe('the start-up splash', () => {
  const language = i18n.language;
  beforeEach(mountSplash);
  afterEach(async () => {
    document.body.replaceChildren();
    await i18n.changeLanguage(language);
  });

  // The page's marked language, the table whose Retry the splash's button matches.
  it.each([
    ['zh', 'zh'],
    ['en', 'en'],
    ['zh-TW', 'zh-TW'],
    ['ja', 'ja'],
    ['ko', 'ko'],
    ['zh-CN', 'zh'],
    ['fr', 'en'],
  ])('words both states in the language the page is marked with (%s) whatever the tables hold', async (code, table) => {
    // The translation instance is elsewhere: the splash must not take its words from there.
    await i18n.changeLanguage(code === 'en' ? 'ja' : 'en');
    document.documentElement.lang = code;
    showStartupSplash();
    const loading = state();
    expect(loading).toMatchObject({ spinner: true, retry: null, busy: 'true' });
    const retry = vi.fn();
    showStartupSplash(retry);
    const failed = state();
    expect(failed).toMatchObject({ spinner: false, retry: i18n.t('common.retry', { lng: table }), busy: 'false' });
    for (const text of [loading.message, failed.message]) {
      expect(text).not.toMatch(/^[\w.]+$/);
      expect(text).not.toBe('');
    }
    expect(failed.message).not.toBe(loading.message);
    document.getElementById('startup-retry')!.click();
    expect(retry).toHaveBeenCalledOnce();
  });

  it('gives each language words of its own and a page marked zh-CN those of zh', () => {
    const messages = ['zh', 'en', 'zh-TW', 'ja', 'ko', 'zh-CN'].map((code) => {
      document.documentElement.lang = code;
      showStartupSplash(() => undefined);
      return state().message;
    });
    expect(new Set(messages.slice(0, 5)).size).toBe(5);
    expect(messages[5]).toBe(messages[0]);
  });
});
