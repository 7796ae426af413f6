// Every valuation as get_all_snapshots answers it, shared by the dashboard and the snapshots page:
// a screen takes the answer asked for (or still arriving) at the current data version instead of
// asking again, since a large ledger takes seconds to arrive and to read. A failed answer is not
// kept, and `fresh` asks again (after a change the page made itself, before its change event).
import { getAllSnapshots } from '../api/commandApi';
import type { AssetSnapshot } from '../api/types';
import { assetTreeStore } from './assetTreeStore';

let held: { dataVersion: number; answer: Promise<AssetSnapshot[]> } | null = null;

export function loadAllSnapshots({ fresh = false }: { fresh?: boolean } = {}): Promise<AssetSnapshot[]> {
  const { dataVersion } = assetTreeStore.getState();
  if (!fresh && held?.dataVersion === dataVersion) return held.answer;
  const current = { dataVersion, answer: getAllSnapshots() };
  held = current;
  current.answer.catch(() => {
    if (held === current) held = null;
  });
  return current.answer;
}
