import { afterAll, describe, expect, it } from 'vitest';

import i18n from '../i18n';
import { refusalText } from './refusalText';

const DUPLICATE_ASSET = '同一类别下已存在名为 "VTI ETF" 的资产';

describe('refusalText', () => {
  afterAll(() => i18n.changeLanguage('en'));

  it.each([
    ['en', 'An asset named "VTI ETF" already exists in this category'],
    ['zh', DUPLICATE_ASSET],
    ['zh-TW', '同一類別下已存在名為「VTI ETF」的資產'],
    ['ja', 'このカテゴリには「VTI ETF」という名前の資産がすでにあります'],
    ['ko', '이 카테고리에 "VTI ETF" 이름의 자산이 이미 있습니다'],
  ])('words a duplicate asset name in %s', async (language, shown) => {
    await i18n.changeLanguage(language);
    expect(refusalText(DUPLICATE_ASSET)).toBe(shown);
  });

  it.each([
    ['同一机构下已存在名为 "Broker "A"" 的类别', 'A category named "Broker "A"" already exists in this institution'],
    [
      '请先移除或归档该类别下的所有资产后，再删除该类别',
      'Remove or archive every asset of this category before deleting it',
    ],
    [
      '请先移除或归档该机构下的所有类别后，再删除该机构',
      'Remove or archive every category of this institution before deleting it',
    ],
    [
      '该资产已有历史快照记录，无法删除。请改为归档操作',
      'This asset has recorded snapshots and cannot be deleted. Archive it instead',
    ],
    [new Error('Life event not found'), 'This life event no longer exists'],
    // unknown failures, and a known text inside a longer one, show as they came
    ['Invalid exchange_rate: abc', 'Invalid exchange_rate: abc'],
    [
      'Failed to create asset: 同一类别下已存在名为 "X" 的资产',
      'Failed to create asset: 同一类别下已存在名为 "X" 的资产',
    ],
  ])('%s', async (native, shown) => {
    await i18n.changeLanguage('en');
    expect(refusalText(native)).toBe(shown);
  });
});
