// The palette's assets: every list of the asset tree in the order the categories entered it, each
// asset once (an asset that moved category may sit in two lists until the old one reloads).
import type { Asset } from '../../api/types';

export const ASSETS_SHOWN_WHILE_EMPTY = 5;

export function paletteAssets(assets: Record<string, Asset[]>): Asset[] {
  const seen = new Set<string>();
  const list: Asset[] = [];
  for (const asset of Object.values(assets).flat()) {
    if (seen.has(asset.id)) continue;
    seen.add(asset.id);
    list.push(asset);
  }
  return list;
}

// The assets offered for a query: the first five while it is empty (with a hint naming the whole
// count when there are more), else all of them for the palette's own matching.
export function offeredAssets(list: Asset[], query: string): { items: Asset[]; hintCount: number | null } {
  if (query.trim() !== '') return { items: list, hintCount: null };
  const items = list.slice(0, ASSETS_SHOWN_WHILE_EMPTY);
  return { items, hintCount: list.length > ASSETS_SHOWN_WHILE_EMPTY ? list.length : null };
}
