import { describe, expectTypeOf, it } from 'vitest';

import type { CommandMap } from './commands.generated';

type SentAsset = CommandMap['create_asset']['args']['asset'];
type ReceivedAsset = NonNullable<CommandMap['get_asset']['result']>;

// Checked by the type checker: a float the page sends is a number, as the native reader takes no null;
// one it receives may be null, as the writer writes a float that is not finite.
describe('the command map types floats as the records read and write them', () => {
  it('a sent asset carries numbers only, a received one may carry null', () => {
    expectTypeOf<SentAsset['current_market_value']>().toEqualTypeOf<number>();
    expectTypeOf<SentAsset['current_quantity']>().toEqualTypeOf<number>();
    expectTypeOf<SentAsset['adjusted_cost_basis']>().toEqualTypeOf<number | undefined>();
    expectTypeOf<SentAsset['last_snapshot_value']>().toEqualTypeOf<number | null | undefined>();
    expectTypeOf<ReceivedAsset['current_market_value']>().toEqualTypeOf<number | null>();
  });
});
