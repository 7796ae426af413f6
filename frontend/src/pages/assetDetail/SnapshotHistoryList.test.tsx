import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../../api/commandApi';
import type { AssetSnapshot } from '../../api/types';
import i18n from '../../i18n';
import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { SnapshotHistoryList } from './SnapshotHistoryList';

vi.mock('../../api/commandApi');

const valuation = (fields: Partial<AssetSnapshot>): AssetSnapshot => ({
  id: 's1',
  asset_id: 'a1',
  snapshot_date: '2026-01-05',
  quantity: '1',
  unit_price: '1',
  amount: '1',
  currency: 'CNY',
  exchange_rate: '1',
  note: null,
  created_at: '2026-01-05 10:00:00',
  updated_at: '2026-01-05 10:00:00',
  ...fields,
});

// quantity, unit price, amount, currency, rate and value in the base currency of each row.
async function shownFigures(rows: AssetSnapshot[]) {
  vi.mocked(commandApi.getAssetSnapshots).mockResolvedValue(rows);
  render(
    <QueryClientProvider client={new QueryClient()}>
      <SnapshotHistoryList assetId="a1" />
    </QueryClientProvider>,
  );
  const shown = await screen.findAllByTestId('snapshot-history-row');
  return shown.map((row) =>
    within(row)
      .getAllByRole('cell')
      .slice(1, 7)
      .map((cell) => cell.textContent),
  );
}

describe('SnapshotHistoryList', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  afterEach(() => privacyStore.getState().setPrivacyMode(false));

  it("writes each amount with its currency's minor units and a rate with its significant digits", async () => {
    currencyStore.setState({ baseCurrency: 'CNY' });
    const rows = [
      valuation({
        id: 'y',
        quantity: '100',
        unit_price: '15000',
        amount: '1500000',
        currency: 'JPY',
        exchange_rate: '0.0467',
      }),
      valuation({
        id: 'k',
        quantity: '3',
        unit_price: '1234.5',
        amount: '3703.5',
        currency: 'KRW',
        exchange_rate: '0.0053',
      }),
      valuation({
        id: 'u',
        quantity: '2',
        unit_price: '50.5',
        amount: '101',
        currency: 'USD',
        exchange_rate: '7.123456',
      }),
    ];
    expect(await shownFigures(rows)).toEqual([
      ['100', '15,000', '1,500,000', 'JPY', '0.0467', '70,050.00'],
      ['3', '1,234.5', '3,704', 'KRW', '0.0053', '19.63'],
      ['2', '50.50', '101.00', 'USD', '7.12346', '719.47'],
    ]);
  });

  it('gives the value in a base currency without minor units none, and masks money but not the rate in privacy mode', async () => {
    currencyStore.setState({ baseCurrency: 'JPY' });
    const rows = [
      valuation({ quantity: '2', unit_price: '50.5', amount: '101', currency: 'USD', exchange_rate: '156.5' }),
    ];
    expect(await shownFigures(rows)).toEqual([['2', '50.50', '101.00', 'USD', '156.5', '15,807']]);
    cleanup();
    privacyStore.getState().setPrivacyMode(true);
    expect(await shownFigures(rows)).toEqual([['2', '****', '****', 'USD', '156.5', '****']]);
  });
});
