import { describe, expect, it } from 'vitest';

import { assetValue, isLiability, type MissingBase } from './assetValue';

describe('assetValue', () => {
  // base value, market value -> value under 'unsetOrZero', 'unset', 'absent'
  it.each([
    [{ current_base_market_value: 700, current_market_value: 500 }, [700, 700, 700]],
    [{ current_base_market_value: 0, current_market_value: 500 }, [500, 0, 0]],
    [{ current_base_market_value: null, current_market_value: 500 }, [500, 500, 0]],
    [{ current_market_value: 500 }, [500, 500, 500]],
    [{ current_base_market_value: null, current_market_value: null }, [0, 0, 0]],
  ])('%o', (asset, values) => {
    const modes: MissingBase[] = ['unsetOrZero', 'unset', 'absent'];
    expect(modes.map((mode) => assetValue(asset, mode))).toEqual(values);
  });

  it('knows a liability by its nature alone', () => {
    expect(['liability', 'asset', 'Liability'].map((nature) => isLiability({ nature }))).toEqual([true, false, false]);
  });
});
