// The financials file of the DCF calculator: the eight base figures, exported and read back.
import type { DcfInputs } from './dcf';

export const FINANCIAL_KEYS = [
  'baseEbit',
  'taxRate',
  'baseDa',
  'baseCapex',
  'baseNwc',
  'cash',
  'debt',
  'shares',
] as const;

export type FinancialKey = (typeof FINANCIAL_KEYS)[number];
export type Financials = Pick<DcfInputs, FinancialKey>;

export const financialsFileName = (nowMs: number) => `dcf_financials_${nowMs}.json`;

export function financialsDocument(inputs: Financials): string {
  const document = Object.fromEntries(FINANCIAL_KEYS.map((key) => [key, inputs[key]]));
  return JSON.stringify(document, null, 2);
}

export type FinancialsImport =
  { ok: true; values: Partial<Financials> } | { ok: false; reason: 'notJson' | 'invalidValues' };

// A number, a text holding one, or null (read as 0); anything else refuses the whole file.
function figure(value: unknown): number | undefined {
  if (value === null) return 0;
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

// All or nothing: either every financial key the file holds is a figure, or nothing is taken.
// Keys the file lacks, and keys that are no financial figure, are left alone.
export function readFinancials(text: string): FinancialsImport {
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    return { ok: false, reason: 'notJson' };
  }
  if (typeof document !== 'object' || document === null || Array.isArray(document)) {
    return { ok: false, reason: 'invalidValues' };
  }
  const values: Partial<Financials> = {};
  for (const key of FINANCIAL_KEYS) {
    if (!Object.hasOwn(document, key)) continue;
    const value = figure((document as Record<string, unknown>)[key]);
    if (value === undefined) return { ok: false, reason: 'invalidValues' };
    values[key] = value;
  }
  return { ok: true, values };
}
