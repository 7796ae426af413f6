// An asset's nature and value as every screen reads them: one liability test, and the value in the
// base currency with each screen's stand-in for a missing base value.
import type { Asset } from './types';

export const isLiability = (asset: { nature: string }): boolean => asset.nature === 'liability';

// What stands in for a missing base value:
//   'unsetOrZero' (the totals, the donuts, the sidebar and the palette): a base value that is absent,
//                 null or 0 gives the market value, so an asset not yet converted counts its own value;
//   'unset'       (the performance card): absent or null gives the market value, a stored 0 stays 0;
//   'absent'      (the movers): only a record without the field takes the market value, a null is 0.
export type MissingBase = 'unsetOrZero' | 'unset' | 'absent';

type Valued = Partial<Pick<Asset, 'current_base_market_value' | 'current_market_value'>>;

export function assetValue(asset: Valued, missing: MissingBase = 'unsetOrZero'): number {
  const base = asset.current_base_market_value;
  const market = asset.current_market_value ?? 0;
  switch (missing) {
    case 'unsetOrZero':
      return base || market;
    case 'unset':
      return base ?? market;
    case 'absent':
      return Object.hasOwn(asset, 'current_base_market_value') ? (base ?? 0) : market;
  }
}
