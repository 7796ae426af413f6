import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../../api/commandApi';
import type { AssetSnapshot } from '../../api/types';
import i18n from '../../i18n';
import { currencyStore } from '../../stores/currencyStore';
import { deferred } from '../../test/deferred';
import { asset } from '../../test/records';
import { yieldBetweenTasks } from '../../test/yieldingScheduler';
import { SnapshotForm } from './SnapshotForm';

vi.mock('../../api/commandApi');

const holding = asset({ id: '7f9c2a52-1d0e-4b8e-9a51-2f1f0c7d6e11', category_id: 'c', currency: 'USD' });
const field = (id: string) => screen.getByTestId<HTMLInputElement>(id);
const save = () => screen.getByTestId<HTMLButtonElement>('snapshot-save');
// One change event a key, as a person types.
const typeInto = (input: HTMLInputElement, text: string) => {
  for (let end = 1; end <= text.length; end += 1)
    fireEvent.change(input, { target: { value: input.value + text.slice(end - 1, end) } });
};

const latest: AssetSnapshot = {
  id: 's1',
  asset_id: holding.id,
  snapshot_date: '2026-01-05',
  quantity: '5',
  unit_price: '200',
  amount: '1000',
  currency: 'USD',
  exchange_rate: '1',
  note: 'broker statement',
  created_at: '2026-01-05 10:00:00',
  updated_at: '2026-01-05 10:00:00',
};

describe('SnapshotForm', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  beforeEach(() => {
    vi.mocked(commandApi.getLatestSnapshot).mockReset().mockResolvedValue(null);
    vi.mocked(commandApi.upsertSnapshot).mockReset().mockResolvedValue(latest);
    currencyStore.setState({ baseCurrency: 'USD' });
  });

  it('sends the derived numbers as their shortest texts and leaves an empty note out', async () => {
    const onSuccess = vi.fn();
    render(<SnapshotForm asset={holding} onSuccess={onSuccess} />);
    fireEvent.change(field('snapshot-quantity'), { target: { value: '3' } });
    fireEvent.change(field('snapshot-unit-price'), { target: { value: '0.1' } });
    expect(field('snapshot-market-value').value).toBe('0.30000000000000004');
    fireEvent.click(save());
    await waitFor(() => expect(onSuccess).toHaveBeenCalled());
    const input = vi.mocked(commandApi.upsertSnapshot).mock.calls[0]?.[0];
    expect(input).toEqual({
      asset_id: holding.id,
      snapshot_date: field('snapshot-date').value,
      quantity: '3',
      unit_price: '0.1',
      currency: 'USD',
      exchange_rate: '1.0',
    });
    // create mode starts over, the date and rate kept
    expect([
      field('snapshot-quantity').value,
      field('snapshot-unit-price').value,
      field('snapshot-market-value').value,
    ]).toEqual(['', '1', '']);
  });

  it.each([
    ['010', false],
    ['2**2', true],
    ['1 2', true],
    ['', true],
  ])('a quantity of %j leaves Save disabled: %s', (quantity, disabled) => {
    render(<SnapshotForm asset={holding} onSuccess={vi.fn()} />);
    fireEvent.change(field('snapshot-quantity'), { target: { value: quantity } });
    expect(save().disabled).toBe(disabled);
  });

  it('shows a refused save in its message slot and keeps what was typed', async () => {
    vi.mocked(commandApi.upsertSnapshot).mockRejectedValue('Invalid exchange_rate: abc');
    render(<SnapshotForm asset={holding} onSuccess={vi.fn()} />);
    fireEvent.change(field('snapshot-quantity'), { target: { value: '4' } });
    fireEvent.click(save());
    expect((await screen.findByTestId('snapshot-message')).textContent).toBe('⚠️ Invalid exchange_rate: abc');
    expect(field('snapshot-quantity').value).toBe('4');
  });

  it('takes over the latest valuation and closes a position through the proceeds', async () => {
    vi.mocked(commandApi.getLatestSnapshot).mockResolvedValue(latest);
    render(<SnapshotForm asset={holding} onSuccess={vi.fn()} />);
    await waitFor(() => expect(field('snapshot-quantity').value).toBe('5'));
    expect(field('snapshot-note').value).toBe('broker statement');
    fireEvent.change(field('snapshot-quantity'), { target: { value: '0' } });
    fireEvent.click(save());
    fireEvent.change(await screen.findByLabelText('Total Sale Amount'), { target: { value: '1000' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(commandApi.upsertSnapshot).toHaveBeenCalled());
    expect(vi.mocked(commandApi.upsertSnapshot).mock.calls[0]?.[0]).toMatchObject({
      quantity: '0',
      unit_price: '200',
      note: 'broker statement',
    });
  });

  it('asks for the proceeds of a position opened and closed in the same visit', async () => {
    render(<SnapshotForm asset={holding} onSuccess={vi.fn()} />);
    await waitFor(() => expect(commandApi.getLatestSnapshot).toHaveBeenCalled());
    fireEvent.change(field('snapshot-quantity'), { target: { value: '10' } });
    fireEvent.change(field('snapshot-unit-price'), { target: { value: '50' } });
    // from the save on, the stored latest valuation is the one just made
    vi.mocked(commandApi.getLatestSnapshot).mockResolvedValue({
      ...latest,
      quantity: '10',
      unit_price: '50',
      amount: '500',
    });
    fireEvent.click(save());
    await waitFor(() => expect(commandApi.upsertSnapshot).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(field('snapshot-quantity').value).toBe(''));

    fireEvent.change(field('snapshot-quantity'), { target: { value: '0' } });
    fireEvent.click(save());
    fireEvent.change(await screen.findByLabelText('Total Sale Amount'), { target: { value: '650' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(commandApi.upsertSnapshot).toHaveBeenCalledTimes(2));
    expect(vi.mocked(commandApi.upsertSnapshot).mock.calls[1]?.[0]).toMatchObject({ quantity: '0', unit_price: '65' });
  });

  it('edits a valuation as stored, without taking over the latest one', async () => {
    vi.mocked(commandApi.getLatestSnapshot).mockResolvedValue({ ...latest, quantity: '99' });
    render(
      <SnapshotForm
        asset={holding}
        onSuccess={vi.fn()}
        initialSnapshot={{ ...latest, snapshot_date: '2025-12-01', quantity: '2' }}
      />,
    );
    await waitFor(() => expect(commandApi.getLatestSnapshot).toHaveBeenCalled());
    expect([
      field('snapshot-date').value,
      field('snapshot-quantity').value,
      field('snapshot-market-value').value,
    ]).toEqual(['2025-12-01', '2', '1000']);
  });

  describe('keeps what is typed while React works in the background', () => {
    beforeEach(yieldBetweenTasks);

    it('keeps proceeds typed the moment their dialog shows', async () => {
      vi.mocked(commandApi.getLatestSnapshot).mockResolvedValue(latest);
      render(<SnapshotForm asset={holding} onSuccess={vi.fn()} />);
      await waitFor(() => expect(field('snapshot-quantity').value).toBe('5'));
      fireEvent.change(field('snapshot-quantity'), { target: { value: '0' } });
      fireEvent.click(save());
      typeInto(await screen.findByLabelText<HTMLInputElement>('Total Sale Amount'), '650');
      fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
      await waitFor(() => expect(commandApi.upsertSnapshot).toHaveBeenCalled());
      expect(vi.mocked(commandApi.upsertSnapshot).mock.calls[0]?.[0]).toMatchObject({
        quantity: '0',
        unit_price: '130',
      });
    });

    it('takes the latest valuation over only into the fields not typed in', async () => {
      const answer = deferred<AssetSnapshot | null>();
      vi.mocked(commandApi.getLatestSnapshot).mockReturnValue(answer.promise);
      render(<SnapshotForm asset={holding} onSuccess={vi.fn()} />);
      typeInto(field('snapshot-quantity'), '4');
      typeInto(field('snapshot-unit-price'), '0');
      answer.resolve({ ...latest, quantity: '10', unit_price: '500', amount: '5000', exchange_rate: '7.1' });
      await waitFor(() => expect(screen.getByTestId('snapshot-previous-value')).toBeTruthy());
      expect([
        field('snapshot-quantity').value,
        field('snapshot-unit-price').value,
        field('snapshot-market-value').value,
        field('snapshot-note').value,
      ]).toEqual(['4', '10', '40', 'broker statement']);
    });

    it('resets after a save only the fields that still hold what was saved', async () => {
      const stored = deferred<AssetSnapshot>();
      vi.mocked(commandApi.upsertSnapshot).mockReturnValue(stored.promise);
      const onSuccess = vi.fn();
      render(<SnapshotForm asset={holding} onSuccess={onSuccess} />);
      await waitFor(() => expect(commandApi.getLatestSnapshot).toHaveBeenCalled());
      typeInto(field('snapshot-quantity'), '3');
      typeInto(field('snapshot-note'), 'typed');
      fireEvent.click(save());
      await waitFor(() => expect(commandApi.upsertSnapshot).toHaveBeenCalled());
      typeInto(field('snapshot-note'), ' while saving');
      typeInto(field('snapshot-unit-price'), '2');
      stored.resolve(latest);
      await waitFor(() => expect(onSuccess).toHaveBeenCalled());
      await waitFor(() => expect(save().disabled).toBe(true));
      expect(vi.mocked(commandApi.upsertSnapshot).mock.calls[0]?.[0]).toMatchObject({ quantity: '3', note: 'typed' });
      expect([
        field('snapshot-quantity').value,
        field('snapshot-unit-price').value,
        field('snapshot-note').value,
      ]).toEqual(['', '12', 'typed while saving']);
    });
  });
});
