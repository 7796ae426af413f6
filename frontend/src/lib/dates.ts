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

// A database time stamp ("YYYY-MM-DD HH:MM:SS", UTC without a zone) as its instant; a text that
// carries its own zone keeps it. Null when it does not read.
export function parseUtcDateTime(text: string): Date | null {
  const match = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)(Z|[+-]\d{2}:?\d{2})?$/.exec(text.trim());
  if (!match) return null;
  const instant = new Date(`${match[1]}T${match[2]}${match[3] ?? 'Z'}`);
  return Number.isNaN(instant.getTime()) ? null : instant;
}
