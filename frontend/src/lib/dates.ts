// Calendar dates as the user's local calendar has them (never the UTC day).

const pad = (n: number) => String(n).padStart(2, '0');

// The local date of `at` (now by default) as "YYYY-MM-DD".
export function todayLocal(at: Date = new Date()): string {
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
}

// "YYYY-MM-DD" as local midnight of that day; null for a text that is no real date.
export function parseLocalDate(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(year, month - 1, day);
  date.setFullYear(year); // years below 100 are not shifted into the 1900s
  const real = date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return real ? date : null;
}

// `date` moved by `months` calendar months in local time; a day the target month lacks rolls over
// into the next month (Mar 31 minus one month is Mar 2 or 3).
export function shiftMonths(date: Date, months: number): Date {
  const moved = new Date(date);
  moved.setMonth(moved.getMonth() + months);
  return moved;
}

// "YYYY-MM-DD" moved by `months`, the same rollover; null for a text that is no real date.
export function shiftDateText(text: string, months: number): string | null {
  const date = parseLocalDate(text);
  return date ? todayLocal(shiftMonths(date, months)) : null;
}

// The digits of `text` from `start` to `end` as a number; NaN when one is no digit.
function digitsAt(text: string, start: number, end: number): number {
  let value = 0;
  for (let index = start; index < end; index += 1) {
    const digit = text.charCodeAt(index) - 48;
    if (digit < 0 || digit > 9) return Number.NaN;
    value = value * 10 + digit;
  }
  return value;
}

// Days from 1970-01-01 to the first day of `month` (1-12) of `year` in the Gregorian calendar,
// counted from March so that a leap day ends the year.
function daysBeforeMonth(year: number, month: number): number {
  const fromMarch = month > 2 ? year : year - 1;
  const era = Math.floor(fromMarch / 400);
  const yearOfEra = fromMarch - era * 400;
  const dayOfYear = Math.floor((153 * ((month + 9) % 12) + 2) / 5);
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

// The stamp the database writes, "YYYY-MM-DD HH:MM:SS", read without a pattern: a ledger reads a
// hundred thousand of them. Null for any other form, and for fields the general reading would
// refuse (hour 24 included); a day the month lacks rolls over as it does there.
function databaseStampMillis(text: string): number | null {
  if (text.length !== 19 || text[4] !== '-' || text[7] !== '-' || text[13] !== ':' || text[16] !== ':') return null;
  if (text[10] !== ' ' && text[10] !== 'T') return null;
  const month = digitsAt(text, 5, 7);
  const day = digitsAt(text, 8, 10);
  const hour = digitsAt(text, 11, 13);
  const minute = digitsAt(text, 14, 16);
  const second = digitsAt(text, 17, 19);
  const fits = month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
  const year = digitsAt(text, 0, 4);
  if (!fits || Number.isNaN(year)) return null;
  return ((daysBeforeMonth(year, month) + day - 1) * 86_400 + hour * 3600 + minute * 60 + second) * 1000;
}

// A database time stamp ("YYYY-MM-DD HH:MM:SS", UTC without a zone) as its instant; a text that
// carries its own zone keeps it. Null when it does not read.
export function parseUtcDateTime(text: string): Date | null {
  const stamp = databaseStampMillis(text);
  if (stamp !== null) return new Date(stamp);
  const match = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)(Z|[+-]\d{2}:?\d{2})?$/.exec(text.trim());
  if (!match) return null;
  const instant = new Date(`${match[1]}T${match[2]}${match[3] ?? 'Z'}`);
  return Number.isNaN(instant.getTime()) ? null : instant;
}
