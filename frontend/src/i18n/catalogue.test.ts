// The five tables hold the same keys with the same placeholders, no empty text, and every key the
// page's sources ask for by a literal; plural forms only where the language has them.
import { describe, expect, it } from 'vitest';

import i18n from '.';
import { firstItem, itemAt } from '../lib/listItems';
import { LANGUAGES } from './languages';

type Table = { [key: string]: string | Table | unknown[] };

const files = import.meta.glob<Table>('./locales/*.json', { import: 'default', eager: true });
const catalogue = Object.fromEntries(
  LANGUAGES.map(({ code }) => [code, files[`./locales/${code}.json`] ?? {}]),
) as Record<(typeof LANGUAGES)[number]['code'], Table>;

// key -> text (list-valued entries are kept whole, as JSON text of their shape).
function flatten(table: Table, prefix = ''): Map<string, string> {
  const entries = new Map<string, string>();
  for (const [key, value] of Object.entries(table)) {
    const name = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') entries.set(name, value);
    else if (Array.isArray(value)) entries.set(name, JSON.stringify(value));
    else for (const [inner, text] of flatten(value, name)) entries.set(inner, text);
  }
  return entries;
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();

const tables = Object.entries(catalogue).map(([code, table]) => [code, flatten(table)] as const);
const [, zh] = firstItem(tables);

// A key's plural form ("assetCount_one") and the key it belongs to.
const PLURAL = /^(.*)_(zero|one|two|few|many|other)$/;
const pluralForms = (table: Map<string, string>) => [...table.keys()].filter((key) => PLURAL.test(key));
const withoutPluralForms = (table: Map<string, string>) => [...table.keys()].filter((key) => !PLURAL.test(key));

// Every source file of the page (tests aside) as text.
const sources = Object.entries(
  import.meta.glob<string>(['../**/*.{ts,tsx}', '!../**/*.test.{ts,tsx}'], {
    query: '?raw',
    import: 'default',
    eager: true,
  }),
);

describe('translation catalogue', () => {
  it.each(tables)('%s has the keys and placeholders of zh and no empty text', (_, table) => {
    expect(withoutPluralForms(table).sort()).toEqual([...zh.keys()].sort());
    for (const [key, text] of table) {
      const base = PLURAL.exec(key)?.[1] ?? key;
      expect(text.trim(), key).not.toBe('');
      expect(placeholders(text), key).toEqual(placeholders(zh.get(base)!));
    }
  });

  it.each(tables)('%s gives plural forms only to counted texts and only in its own categories', (code, table) => {
    const categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories as string[];
    for (const key of pluralForms(table)) {
      const [, base = '', form] = PLURAL.exec(key) ?? [];
      expect(placeholders(zh.get(base) ?? ''), key).toContain('count');
      expect(categories, key).toContain(form);
    }
  });

  it('agrees in number in English: a count of one never reads "1 … assets"', () => {
    const counted = [...new Map(tables).get('en')!].filter(
      ([key, text]) => !PLURAL.test(key) && placeholders(text).includes('count'),
    );
    expect(counted.length).toBeGreaterThan(0);
    for (const [key] of counted) {
      const one = i18n.t(key, { lng: 'en', count: 1, matched: 1, total: 1, query: 'x' });
      expect(one, key).not.toMatch(/\b1 (\w+ ){0,2}\w+s\b/);
    }
  });

  it('holds every key the sources ask for', () => {
    // Any quoted text that starts with a group of the catalogue and a dot is a key (asked directly
    // or kept in a table of keys).
    const groups = Object.keys(catalogue.zh).join('|');
    const keyLiteral = new RegExp(`['"\`]((?:${groups})(?:\\.[\\w-]+)+)['"\`]`, 'g');
    const asked = new Set<string>();
    for (const [, source] of sources) {
      for (const match of source.matchAll(keyLiteral)) asked.add(itemAt(match, 1));
    }
    expect(asked.size).toBeGreaterThan(0);
    const missing = [...asked].filter((key) => !zh.has(key));
    expect(missing).toEqual([]);
  });

  it('gives the help topics lists of the same shape in every language', () => {
    // sections -> [has content, number of items]
    const shape = (table: Map<string, string>) =>
      [...table]
        .filter(([key]) => key.endsWith('.sections'))
        .map(([key, text]) => [
          key,
          (JSON.parse(text) as { content?: string; items: unknown[] }[]).map((s) => [
            s.content !== undefined,
            s.items.length,
          ]),
        ]);
    for (const [, table] of tables) expect(shape(table)).toEqual(shape(zh));
  });

  it('names the product the same in every language', () => {
    for (const [, table] of tables) expect(table.get('common.appName')).toBe('zantel');
  });
});
