import { describe, expect, it } from 'vitest';

import i18n from '.';
import { applyDocumentLanguage } from './languages';

describe('language marks and lookup chain', () => {
  it.each([
    ['zh', true, true, '无法保存本位币，请重试。'],
    ['en', false, false, 'Unable to save your base currency. Please try again.'],
    ['zh-TW', true, true, '無法儲存本位幣，請重試。'],
    ['ja', true, false, '基準通貨を保存できませんでした。もう一度お試しください。'],
    ['ko', true, false, '기준 통화를 저장하지 못했습니다. 다시 시도해 주세요.'],
    ['zh-CN', false, true, '无法保存本位币，请重试。'],
    ['fr', false, false, 'Unable to save your base currency. Please try again.'],
  ])('%s: lang-cjk %s, pnl-red-up %s, %s', (code, cjk, redUp, text) => {
    applyDocumentLanguage(code);
    const root = document.documentElement;
    expect([root.lang, root.classList.contains('lang-cjk'), root.classList.contains('pnl-red-up')]).toEqual([
      code,
      cjk,
      redUp,
    ]);
    expect(i18n.t('startup.currencySaveFailed', { lng: code })).toBe(text);
  });

  it('inserts placeholder values unescaped', () => {
    expect(i18n.t('common.noResults', { lng: 'en', query: '<b>&' })).toBe('<b>& — no results');
  });
});
