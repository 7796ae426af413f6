// The closing valuation of a liquidated asset and what it was sold for.
import type { AssetSnapshot } from '../../api/types';
import { itemAt } from '../../lib/listItems';

export interface Settlement {
  date: string;
  snapshotId: string;
  previousQuantity: number;
  exchangeRate: string;
  note: string | null;
  currency: string;
  saleAmount: number;
}

const ZERO = 0.000001;

// The newest valuation at quantity 0 that follows a held position, with the proceeds it records.
export function findSettlementSnapshot(snapshots: AssetSnapshot[]): Settlement | null {
  const sorted = [...snapshots].sort((a, b) =>
    a.snapshot_date < b.snapshot_date ? -1 : a.snapshot_date > b.snapshot_date ? 1 : 0,
  );
  for (let index = sorted.length - 1; index >= 0; index -= 1) {
    const closing = itemAt(sorted, index);
    const quantity = Number.parseFloat(closing.quantity);
    if (Number.isNaN(quantity) || Math.abs(quantity) > ZERO) continue;
    let previousQuantity = 0;
    for (let back = index - 1; back >= 0; back -= 1) {
      const held = Number.parseFloat(itemAt(sorted, back).quantity);
      if (!Number.isNaN(held) && Math.abs(held) > ZERO) {
        previousQuantity = held;
        break;
      }
    }
    if (!(previousQuantity > 0)) continue;
    const price = Number.parseFloat(closing.unit_price);
    if (Number.isNaN(price)) continue;
    return {
      date: closing.snapshot_date,
      snapshotId: closing.id,
      previousQuantity,
      exchangeRate: closing.exchange_rate,
      note: closing.note,
      currency: closing.currency,
      saleAmount: previousQuantity * price,
    };
  }
  return null;
}
