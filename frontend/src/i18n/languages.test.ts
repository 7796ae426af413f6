import { describe, expect, it } from 'vitest';

import i18n from '.';
import { applyDocumentLanguage } from './languages';

describe('language marks and lookup chain', () => {
  it.each([
    ['zh', true, true, '正在加载，请稍候…'],
    ['en', false, false, 'Loading, please wait…'],
    ['zh-TW', true, true, '正在載入，請稍候…'],
    ['ja', true, false, '読み込み中です。しばらくお待ちください…'],
    ['ko', true, false, '불러오는 중입니다. 잠시만 기다려 주세요…'],
    ['zh-CN', false, true, '正在加载，请稍候…'],
    ['fr', false, false, 'Loading, please wait…'],
  ])('%s: lang-cjk %s, pnl-red-up %s, %s', (code, cjk, redUp, loading) => {
    applyDocumentLanguage(code);
    const root = document.documentElement;
    expect([root.lang, root.classList.contains('lang-cjk'), root.classList.contains('pnl-red-up')]).toEqual([
      code,
      cjk,
      redUp,
    ]);
    expect(i18n.t('startup.loading', { lng: code })).toBe(loading);
  });

  it('inserts placeholder values unescaped', () => {
    expect(i18n.t('common.noResults', { lng: 'en', query: '<b>&' })).toBe('<b>& — no results');
  });
});
