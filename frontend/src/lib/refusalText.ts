// The text a failure shows the user. The native side words its refusals in Chinese, and callers and
// logs keep that text; the page shows each refusal it knows in the user's language instead, and any
// other failure as its own text.
import i18n from '../i18n';
import { errorText } from './errorText';

// Each known refusal by the native text's form; named groups fill the translation's placeholders.
const REFUSALS: { pattern: RegExp; key: string }[] = [
  { pattern: /^同一类别下已存在名为 "(?<name>.*)" 的资产$/s, key: 'refusals.assetNameTaken' },
  { pattern: /^同一机构下已存在名为 "(?<name>.*)" 的类别$/s, key: 'refusals.categoryNameTaken' },
  { pattern: /^请先移除或归档该类别下的所有资产后，再删除该类别$/, key: 'refusals.categoryHasAssets' },
  { pattern: /^请先移除或归档该机构下的所有类别后，再删除该机构$/, key: 'refusals.institutionHasCategories' },
  { pattern: /^该资产已有历史快照记录，无法删除。请改为归档操作$/, key: 'refusals.assetHasSnapshots' },
  { pattern: /^Life event not found$/, key: 'refusals.lifeEventNotFound' },
];

export function refusalText(error: unknown): string {
  const text = errorText(error);
  for (const { pattern, key } of REFUSALS) {
    const match = pattern.exec(text);
    if (match) return i18n.t(key, { ...match.groups });
  }
  return text;
}
