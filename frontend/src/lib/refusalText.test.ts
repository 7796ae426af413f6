import { afterAll, describe, expect, it } from 'vitest';

import { REFUSAL_TEXTS } from '../api/commands.generated';
import i18n from '../i18n';
import en from '../i18n/locales/en.json';
import { LANGUAGES } from '../i18n/languages';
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
    // faults meant for developers that a user meets
    [
      'Invalid exchange_rate: Invalid decimal: unknown character',
      'The exchange rate is not a number this program can read',
    ],
    ['Invalid quantity: Invalid decimal: two decimal points', 'The quantity is not a number this program can read'],
    ['Invalid unit_price: Invalid decimal: empty', 'The unit price is not a number this program can read'],
    [
      'Invalid amount: 79228162514264337593543950335 × 2 is beyond the decimal range',
      'The amount (quantity × unit price) is too large to record',
    ],
    ['Invalid date: input contains invalid characters', 'The date is not one this program can read'],
    [
      'missing field `version` at line 1 column 2',
      'This file is not a backup this program can read (line 1, column 2)',
    ],
    [
      'invalid type: string "x", expected a decimal at line 12 column 30',
      'This file is not a backup this program can read (line 12, column 30)',
    ],
    // unknown failures, an unknown field, and a known text inside a longer one, show as they came
    ['Invalid exchange_rate: abc', 'Invalid exchange_rate: abc'],
    ['Invalid asset_id: Invalid decimal: empty', 'Invalid asset_id: Invalid decimal: empty'],
    [
      'Failed to create asset: 同一类别下已存在名为 "X" 的资产',
      'Failed to create asset: 同一类别下已存在名为 "X" 的资产',
    ],
  ])('%s', async (native, shown) => {
    await i18n.changeLanguage('en');
    expect(refusalText(native)).toBe(shown);
  });

  it.each(LANGUAGES.map(({ code }) => code))('words the developer faults in %s', async (language) => {
    await i18n.changeLanguage(language);
    for (const native of [
      'Invalid exchange_rate: Invalid decimal: unknown character',
      'missing field `version` at line 1 column 2',
    ]) {
      const shown = refusalText(native);
      expect(shown).not.toBe(native);
      expect(shown).not.toMatch(/Invalid|missing field|undefined|failures\./);
    }
  });
});

// The native side's refusal texts come with the command map (service/refusal_texts.h); the page's
// wording of each must follow them.
describe('the native refusals and their wording', () => {
  afterAll(() => i18n.changeLanguage('en'));

  const placeholdersOf = (text: string, pattern: RegExp) => [...text.matchAll(pattern)].map((m) => m[1]).sort();
  const refusals = Object.entries(REFUSAL_TEXTS);

  it.each(refusals)('%s is worded with its own placeholders in every language', async (key, native) => {
    const names = placeholdersOf(native, /\{(\w+)\}/g);
    const sample = native.replace(/\{(\w+)\}/g, (_, name: string) => `«${name} "x"»`);
    for (const { code } of LANGUAGES) {
      await i18n.changeLanguage(code);
      const wording = i18n.t(`refusals.${key}`, { returnObjects: false, defaultValue: '' });
      expect(wording, `${code} refusals.${key}`).not.toBe('');
      expect(
        placeholdersOf(i18n.getResource(code, 'translation', `refusals.${key}`) as string, /\{\{(\w+)\}\}/g),
      ).toEqual(names);
      expect(refusalText(sample), code).toBe(
        i18n.t(`refusals.${key}`, Object.fromEntries(names.map((n) => [n, `«${n} "x"»`]))),
      );
    }
  });

  it('words no refusal the native side no longer makes', () => {
    expect(Object.keys(en.refusals).sort()).toEqual(Object.keys(REFUSAL_TEXTS).sort());
  });
});
