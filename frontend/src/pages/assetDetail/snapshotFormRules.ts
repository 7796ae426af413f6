// The valuation form's rules: which of quantity, unit price and market value is derived from the
// other two, the previews, and the anomaly against the latest valuation.
import { evaluateArithmetic, numberText } from '../../lib/evaluateArithmetic';
import { lastItem } from '../../lib/listItems';

export type ValueField = 'quantity' | 'unitPrice' | 'marketValue';
export type FieldTexts = Record<ValueField, string>;
export type EditedPair = [ValueField, ValueField];

const FIELDS: ValueField[] = ['quantity', 'unitPrice', 'marketValue'];
export const INITIAL_PAIR: EditedPair = ['quantity', 'unitPrice'];

// The two fields edited last after an edit of `field`.
export function nextPair(pair: EditedPair, field: ValueField): EditedPair {
  if (field === 'quantity') return ['unitPrice', 'quantity'];
  if (field === 'unitPrice') return ['quantity', 'unitPrice'];
  const kept = pair.filter((name) => name !== 'marketValue');
  return [lastItem(kept), 'marketValue'];
}

export const derivedField = (pair: EditedPair): ValueField => FIELDS.find((field) => !pair.includes(field))!;

// The texts with the derived field written from the other two, or unchanged when they don't give it.
export function deriveTexts(texts: FieldTexts, pair: EditedPair): FieldTexts {
  const quantity = evaluateArithmetic(texts.quantity);
  const unitPrice = evaluateArithmetic(texts.unitPrice);
  const marketValue = evaluateArithmetic(texts.marketValue);
  const derived = derivedField(pair);
  let value: number | null = null;
  if (derived === 'marketValue' && quantity !== null && unitPrice !== null) value = quantity * unitPrice;
  if (derived === 'unitPrice' && marketValue !== null && quantity !== null && quantity !== 0)
    value = marketValue / quantity;
  if (derived === 'quantity' && marketValue !== null && unitPrice !== null && unitPrice !== 0)
    value = marketValue / unitPrice;
  if (value === null || !Number.isFinite(value)) return texts;
  const text = numberText(value);
  return text === texts[derived] ? texts : { ...texts, [derived]: text };
}

// A typed sum earns a "= value" line under its field.
export const showsPreview = (text: string) => text.length > 1 && /[+\-*/()]/.test(text);

export interface Anomaly {
  change: number;
  previous: number;
  current: number;
}

// A change of more than 30 % against the latest recorded amount.
export function findAnomaly(product: number | null, latestAmount: string | undefined): Anomaly | null {
  if (product === null || latestAmount === undefined) return null;
  const previous = Number.parseFloat(latestAmount);
  if (Number.isNaN(previous) || previous === 0) return null;
  const change = Math.abs((product - previous) / previous) * 100;
  return change > 30 ? { change, previous, current: product } : null;
}
