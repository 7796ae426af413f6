// The text a failure shows the user. The native side words its refusals in Chinese, and some of its
// faults for developers reach the page as they are; callers and logs keep that text, while the page
// shows each one it knows in the user's language, and any other failure as its own text.
import { REFUSAL_TEXTS } from '../api/commands.generated';
import i18n from '../i18n';
import { errorText } from './errorText';

interface Known {
  pattern: RegExp;
  key: string;
  // A named group's text as the translation is given it.
  translated?: Record<string, (text: string) => string>;
}

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A native text as a pattern: each "{placeholder}" takes any text, under its own name.
function patternOf(text: string): RegExp {
  const parts = text.split(/\{(\w+)\}/);
  return new RegExp(`^${parts.map((part, i) => (i % 2 === 1 ? `(?<${part}>.*)` : escape(part))).join('')}$`, 's');
}

const REFUSALS: Known[] = Object.entries(REFUSAL_TEXTS).map(([key, text]) => ({
  pattern: patternOf(text),
  key: `refusals.${key}`,
}));

// Faults the native side words for developers that a user can meet: a valuation's field that does not
// read, an amount beyond the decimal range, a chosen file that is not a backup the reader takes.
const FAULTS: Known[] = [
  {
    pattern: /^Invalid (?<field>quantity|unit_price|exchange_rate): Invalid decimal: /,
    key: 'failures.notANumber',
    translated: { field: (field) => i18n.t(`failures.fields.${field}`) },
  },
  { pattern: /^Invalid amount: .* is beyond the decimal range$/s, key: 'failures.amountTooLarge' },
  { pattern: /^Invalid date: /, key: 'failures.notADate' },
  { pattern: / at line (?<line>\d+) column (?<column>\d+)$/, key: 'failures.unreadableDocument' },
];

export function refusalText(error: unknown): string {
  const text = errorText(error);
  for (const { pattern, key, translated = {} } of [...REFUSALS, ...FAULTS]) {
    const match = pattern.exec(text);
    if (!match) continue;
    const values: Record<string, string> = { ...match.groups };
    for (const [name, translate] of Object.entries(translated)) values[name] = translate(values[name] ?? '');
    return i18n.t(key, values);
  }
  return text;
}
