import { createInstance } from 'i18next';
import { describe, expect, it } from 'vitest';

import i18nInstance from '../../i18n';
import { collectSectionTexts, matchesQuery, searchSnippet, splitHighlights } from './helpSearch';
import { helpSections } from './helpSections';

describe('matchesQuery', () => {
  it.each([
    ['Asset XIRR is yearly', 'xirr', true],
    ['Asset XIRR is yearly', '  XiRr ', true],
    ['Asset XIRR is yearly', 'irr yearly', false],
    ['anything', '   ', true],
    ['anything', '', true],
    ['DCF calculator', 'dcf', true],
    ['dcf calculator', 'DCF', true],
    ['nothing here', 'qzx', false],
  ])('%j with %j is %s', (text, query, expected) => {
    expect(matchesQuery(text, query)).toBe(expected);
  });
});

describe('searchSnippet', () => {
  const long = 'Every asset shows its market value and cost. The XIRR is the annualised return of all flows so far.';
  it.each([
    [
      'a hit inside a long text, cut on both sides',
      long,
      'xirr',
      '…ket value and cost. The XIRR is the annualised retur…',
    ],
    [
      'a hit near the start, cut only behind',
      'XIRR of one asset, computed from every valuation there is',
      'xirr',
      'XIRR of one asset, computed…',
    ],
    [
      'a hit near the end, cut only in front',
      'The yearly figure of every asset is the XIRR',
      'xirr',
      '…e of every asset is the XIRR',
    ],
    ['a short text, not cut', 'See XIRR', ' XIRR ', 'See XIRR'],
    ['line breaks and runs of blanks', 'Title\n\nThe   XIRR\tfigure', 'xirr', 'Title The XIRR figure'],
    ['no hit', long, 'qzx', null],
    ['a blank query', long, '   ', null],
  ])('%s', (_, text, query, expected) => {
    expect(searchSnippet(text, query)).toBe(expected);
  });
});

describe('splitHighlights', () => {
  it.each([
    [
      'every occurrence, in the text’s own case',
      'xirr and XIRR.',
      'Xirr',
      [
        { matched: true, text: 'xirr' },
        { matched: false, text: ' and ' },
        { matched: true, text: 'XIRR' },
        { matched: false, text: '.' },
      ],
    ],
    ['a blank query', 'Plain text', '  ', [{ matched: false, text: 'Plain text' }]],
    ['no hit', 'Plain text', 'qzx', [{ matched: false, text: 'Plain text' }]],
    [
      'markup as text',
      '<b>XIRR</b>',
      'xirr',
      [
        { matched: false, text: '<b>' },
        { matched: true, text: 'XIRR' },
        { matched: false, text: '</b>' },
      ],
    ],
    [
      'adjacent occurrences',
      'aaaa',
      'aa',
      [
        { matched: true, text: 'aa' },
        { matched: true, text: 'aa' },
      ],
    ],
  ])('%s', (_, text, query, expected) => {
    expect(splitHighlights(text, query)).toEqual(expected);
  });
});

describe('collectSectionTexts', () => {
  const i18n = createInstance();
  void i18n.init({
    lng: 'en',
    initAsync: false,
    interpolation: { escapeValue: false },
    resources: {
      en: {
        translation: {
          help: {
            content: {
              tools: {
                title: 'Financial Tools',
                text1: 'A calculator.',
                sections: [
                  { title: 'Guide', content: 'The inputs:', items: [{ name: 'EBIT', desc: 'Operating profit.' }] },
                  { title: 'Tips', items: [] },
                ],
              },
              shortcuts: { title: 'Keys', text1: 'Use {{mod}}.', navTitle: 'Pages', nav: { help: 'Go to Help' } },
              about: { description: 'Version {{version}}.' },
            },
          },
        },
      },
    },
  });
  const t = i18n.t.bind(i18n);

  it.each([
    [
      'a topic in reading order, missing texts left out',
      'tools',
      ['Financial Tools', 'A calculator.', 'Guide', 'The inputs:', 'EBIT', 'Operating profit.', 'Tips'],
    ],
    ['the shortcuts with the mac modifier', 'shortcuts', ['Keys', 'Use {{mod}}.', 'Use ⌘.', 'Pages', 'Go to Help']],
    ['the about text without a version', 'about', ['Version .']],
    ['a topic the catalogue lacks', 'mcp', []],
  ])('%s', (_, topic, expected) => {
    expect(collectSectionTexts(t, topic)).toEqual(expected);
  });
});

describe('the help topics as written', () => {
  const en = i18nInstance.getFixedT('en');
  const joined = (topic: string) => collectSectionTexts(en, topic).join('\n');
  const hits = (query: string) => helpSections.map(({ id }) => id).filter((id) => matchesQuery(joined(id), query));

  it('finds XIRR in every topic that names it, in any case, the assets topic among them', () => {
    expect(hits('xirr')).toContain('assets');
    expect(hits('XIRR')).toEqual(hits('xirr'));
    for (const id of hits('xirr')) expect(searchSnippet(joined(id), 'xirr')).toMatch(/xirr/i);
    for (const id of helpSections.map((topic) => topic.id).filter((topic) => !hits('xirr').includes(topic))) {
      expect(joined(id).toLowerCase()).not.toContain('xirr');
    }
  });

  it('finds nothing for a word no topic holds, and every topic for a blank query', () => {
    expect(hits('qzx')).toEqual([]);
    expect(hits('   ')).toHaveLength(helpSections.length);
  });
});
