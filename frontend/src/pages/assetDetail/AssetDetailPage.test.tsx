import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Tooltip } from 'radix-ui';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../../api/commandApi';
import type { Asset, AssetSnapshot } from '../../api/types';
import { useDbChangedBridge } from '../../api/useDbChangedBridge';
import i18n from '../../i18n';
import { currencyStore } from '../../stores/currencyStore';
import { fakeEvents } from '../../test/fakeEvents';
import { asset } from '../../test/records';
import { AssetDetailPage } from './AssetDetailPage';

vi.mock('../../api/commandApi');
const events = vi.hoisted(() => ({ current: null as ReturnType<typeof fakeEvents> | null }));
vi.mock('../../api/bridge', () => ({
  isShellPresent: () => true,
  dropEarlyAnswers: () => {},
  listen: (...args: Parameters<ReturnType<typeof fakeEvents>['listen']>) => events.current!.listen(...args),
}));

const valuation = (note: string, fields: Partial<AssetSnapshot> = {}): AssetSnapshot => ({
  id: 's1',
  asset_id: 'a1',
  snapshot_date: '2026-01-05',
  quantity: '10',
  unit_price: '100',
  amount: '1000',
  currency: 'CNY',
  exchange_rate: '1',
  note,
  created_at: '2026-01-05 10:00:00',
  updated_at: '2026-01-05 10:00:00',
  ...fields,
});

// What the native side holds now; the commands answer from it.
interface Stored {
  asset: Asset;
  xirr: number;
  valuations: AssetSnapshot[];
}
const BEFORE: Stored = {
  asset: asset({ id: 'a1', category_id: 'c1', name: 'Fund', current_market_value: 1000, adjusted_cost_basis: 800 }),
  xirr: 0.05,
  valuations: [valuation('first statement')],
};
const AFTER: Stored = {
  asset: { ...BEFORE.asset, name: 'Fund (renamed)', current_market_value: 1100 },
  xirr: 0.07,
  valuations: [valuation('corrected statement')],
};
let stored: Stored;

function openPage() {
  function WithChangeEvents() {
    useDbChangedBridge();
    return <AssetDetailPage />;
  }
  render(
    <QueryClientProvider client={new QueryClient()}>
      <Tooltip.Provider>
        <MemoryRouter initialEntries={['/assets/a1']}>
          <Routes>
            <Route path="/assets/:id" element={<WithChangeEvents />} />
          </Routes>
        </MemoryRouter>
      </Tooltip.Provider>
    </QueryClientProvider>,
  );
}

// The record's name, the floating P&L, the XIRR and the history's note, as drawn now.
const percent = (text: string | null | undefined) => text?.match(/[+-]\d+\.\d+%/)?.[0];
const shown = () => ({
  name: screen.queryByRole('heading', { level: 1 })?.textContent,
  pnl: percent(screen.queryByTestId('asset-performance')?.textContent),
  xirr: percent(screen.queryByTestId('xirr-tile')?.textContent),
  note: screen.queryByTestId('snapshot-history-row')?.textContent?.match(/[a-z]+ statement/)?.[0],
});
const SHOWN_BEFORE = { name: 'Fund', pnl: '+25.00%', xirr: '+5.00%', note: 'first statement' };
const SHOWN_AFTER = { name: 'Fund (renamed)', pnl: '+37.50%', xirr: '+7.00%', note: 'corrected statement' };

describe('the asset detail reads its figures again', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  beforeEach(() => {
    events.current = fakeEvents();
    stored = BEFORE;
    currencyStore.setState({ baseCurrency: 'CNY' });
    vi.mocked(commandApi.getAsset).mockImplementation(() => Promise.resolve(stored.asset));
    vi.mocked(commandApi.getAssetXirr).mockImplementation(() => Promise.resolve(stored.xirr));
    vi.mocked(commandApi.getAssetSnapshots).mockImplementation(() => Promise.resolve(stored.valuations));
    vi.mocked(commandApi.getLatestSnapshot).mockResolvedValue(null);
    vi.mocked(commandApi.getPortfolioOverview).mockReturnValue(new Promise(() => {}));
    vi.mocked(commandApi.upsertSnapshot).mockImplementation(() => Promise.resolve(stored.valuations[0]!));
    vi.mocked(commandApi.deleteSnapshot).mockResolvedValue(null);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['when stored data changed elsewhere', () => events.current!.emit('db://changed', { source: 'mcp' })],
    [
      'after a valuation is saved on the page',
      () => {
        fireEvent.change(screen.getByTestId('snapshot-quantity'), { target: { value: '11' } });
        fireEvent.click(screen.getByTestId('snapshot-save'));
      },
    ],
    ['after a valuation is deleted on the page', () => fireEvent.click(screen.getByRole('button', { name: 'Delete' }))],
  ])('%s', async (_, change) => {
    openPage();
    await waitFor(() => expect(shown()).toEqual(SHOWN_BEFORE));
    await waitFor(() => expect(events.current!.listen).toHaveBeenCalled());
    stored = AFTER;
    change();
    await waitFor(() => expect(shown()).toEqual(SHOWN_AFTER));
  });

  it("shows an archived asset's corrected settlement in its history at once", async () => {
    const sold = (price: string) => [
      valuation('sold', { id: 's2', snapshot_date: '2026-02-01', quantity: '0', unit_price: price, amount: '0' }),
      valuation('bought'),
    ];
    const archived = { ...BEFORE.asset, status: 'archived' as const };
    stored = { ...BEFORE, asset: archived, valuations: sold('110') };
    openPage();
    const unitPrices = () =>
      screen.queryAllByTestId('snapshot-history-row').map((row) => within(row).getAllByRole('cell')[2]?.textContent);
    await waitFor(() => expect(unitPrices()).toEqual(['110.00', '100.00']));
    fireEvent.click(screen.getByTestId('edit-settlement'));
    fireEvent.change(await screen.findByLabelText('Total Sale Amount'), { target: { value: '1200' } });
    stored = { ...stored, valuations: sold('120') };
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(unitPrices()).toEqual(['120.00', '100.00']));
    expect(vi.mocked(commandApi.upsertSnapshot).mock.calls[0]?.[0]).toMatchObject({ quantity: '0', unit_price: '120' });
  });
});
