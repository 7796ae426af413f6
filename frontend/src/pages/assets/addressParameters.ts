// The assets address's parameters: risk, liquidity, category (the search) and new=1 (the asset dialog).
import type { AssetLiquidity, AssetRisk } from '../../api/types';
import { ALL_LIQUIDITIES, ALL_RISKS } from '../../stores/filterStore';

export const ADDRESS_KEYS = ['risk', 'liquidity', 'category', 'new'] as const;

export interface AddressRequest {
  filters: { filterRisk?: AssetRisk[]; filterLiquidity?: AssetLiquidity[]; searchQuery?: string };
  openNewAsset: boolean;
}

// null when the address carries none of the four; values outside the accepted set do nothing.
export function readAddressParameters(params: URLSearchParams): AddressRequest | null {
  if (!ADDRESS_KEYS.some((key) => params.has(key))) return null;
  const risk = params.get('risk');
  const liquidity = params.get('liquidity');
  const category = params.get('category');
  const filters: AddressRequest['filters'] = {};
  if (risk && (ALL_RISKS as readonly string[]).includes(risk)) filters.filterRisk = [risk as AssetRisk];
  if (liquidity && (ALL_LIQUIDITIES as readonly string[]).includes(liquidity))
    filters.filterLiquidity = [liquidity as AssetLiquidity];
  if (category !== null) filters.searchQuery = category;
  return { filters, openNewAsset: params.get('new') === '1' };
}

// The parameters without the four (others stay).
export function withoutAddressParameters(params: URLSearchParams): URLSearchParams {
  const rest = new URLSearchParams(params);
  for (const key of ADDRESS_KEYS) rest.delete(key);
  return rest;
}
