import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../../api/commandApi';
import type { PortfolioOverview } from '../../api/types';
import i18n from '../../i18n';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { currencyStore } from '../../stores/currencyStore';
import { AssetDialogs } from './AssetDialogs';

vi.mock('../../api/commandApi');
vi.mock('../../api/pageLog', () => ({ pageLog: { error: vi.fn(() => Promise.resolve()) } }));
vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));

// The portfolio as the native side holds it; the create commands add to it.
let institutions: { id: string; name: string }[];
let categories: { id: string; institutionId: string; name: string; sortOrder: number }[];

function openNewAssetForm() {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <AssetDialogs />
    </QueryClientProvider>,
  );
  act(() => assetDialogStore.getState().openAddAsset(null));
}

const dialog = (title: string) => screen.getByRole('dialog', { name: title });
const type = (input: HTMLElement, text: string) => fireEvent.change(input, { target: { value: text } });

describe('the new-asset form without a category', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  beforeEach(() => {
    institutions = [];
    categories = [];
    currencyStore.setState({ baseCurrency: 'USD' });
    vi.mocked(commandApi.getPortfolioOverview).mockImplementation(() =>
      Promise.resolve({ institutions: [...institutions], categories: [...categories] } as unknown as PortfolioOverview),
    );
    vi.mocked(commandApi.createInstitution).mockImplementation(({ id, name }) => {
      institutions.push({ id, name });
      return Promise.resolve(undefined as never);
    });
    vi.mocked(commandApi.createCategory).mockImplementation(({ id, institution_id, name }) => {
      categories.push({ id, institutionId: institution_id, name, sortOrder: 0 });
      return Promise.resolve(undefined as never);
    });
    vi.mocked(commandApi.createAsset).mockResolvedValue(undefined as never);
  });
  afterEach(() => assetDialogStore.getState().closeAll());

  it('says why it cannot be sent and leads through an institution and a category back to itself, the name kept', async () => {
    openNewAssetForm();
    type(screen.getByTestId('asset-name-input'), 'Savings');
    const why = await screen.findByText(/add an institution first, then a category in it/);
    const submit = screen.getByTestId<HTMLButtonElement>('asset-submit');
    expect(submit.disabled).toBe(true);
    expect(submit.getAttribute('aria-describedby')).toBe(why.id);

    fireEvent.click(screen.getByRole('button', { name: 'Add Institution' }));
    type(within(dialog('Add Institution')).getByTestId('inst-name-input'), 'Harbour Bank');
    fireEvent.click(screen.getByTestId('inst-submit'));
    // The institution's first category is the next step.
    const category = await screen.findByRole('dialog', { name: 'Add Category' });
    // Its name field keeps the focus the closing institution dialog would give back.
    const categoryName = within(category).getByTestId('cat-name-input');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Add Institution' })).toBeNull());
    // past the library's hand-over of the focus, a task after the dialog goes
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(document.activeElement).toBe(categoryName);
    type(within(category).getByTestId('cat-name-input'), 'Cash');
    fireEvent.click(within(category).getByTestId('cat-submit'));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Add Category' })).toBeNull());
    expect(categories).toEqual([expect.objectContaining({ institutionId: institutions[0]?.id, name: 'Cash' })]);

    const form = dialog('Add Asset');
    const select = await within(form).findByTestId<HTMLSelectElement>('asset-category-select');
    expect(select.value).toBe(categories[0]?.id);
    expect(within(form).getByTestId<HTMLInputElement>('asset-name-input').value).toBe('Savings');
    expect(screen.queryByTestId('asset-category-missing')).toBeNull();
    fireEvent.click(within(form).getByTestId('asset-submit'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(commandApi.createAsset).toHaveBeenCalledWith(
      expect.objectContaining({ category_id: categories[0]?.id, name: 'Savings' }),
    );
  });

  it('with institutions but no category, makes the category in the institution chosen; Escape there goes back to the form', async () => {
    institutions = [
      { id: 'bank', name: 'Harbour Bank' },
      { id: 'broker', name: 'North Broker' },
    ];
    openNewAssetForm();
    await screen.findByText('An asset belongs to a category, and there is none yet: add one first.');
    expect(screen.getByTestId<HTMLButtonElement>('asset-submit').disabled).toBe(true);
    type(screen.getByLabelText('Institution of the new category'), 'broker');

    fireEvent.click(screen.getByRole('button', { name: 'Add Category' }));
    fireEvent.keyDown(within(dialog('Add Category')).getByTestId('cat-name-input'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Add Category' })).toBeNull());
    expect(dialog('Add Asset')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Add Category' }));
    type(within(dialog('Add Category')).getByTestId('cat-name-input'), 'Funds');
    fireEvent.click(screen.getByTestId('cat-submit'));
    await waitFor(() => expect(within(dialog('Add Asset')).getByTestId('asset-category-select')).toBeTruthy());
    expect(categories).toEqual([expect.objectContaining({ institutionId: 'broker', name: 'Funds' })]);
  });

  it('offers the list when a category is there; a category made from elsewhere closes every dialog', async () => {
    institutions = [{ id: 'bank', name: 'Harbour Bank' }];
    categories = [{ id: 'cash', institutionId: 'bank', name: 'Cash', sortOrder: 0 }];
    openNewAssetForm();
    const select = await screen.findByTestId<HTMLSelectElement>('asset-category-select');
    await waitFor(() => expect(select.value).toBe('cash'));
    expect(screen.queryByTestId('asset-category-missing')).toBeNull();
    assetDialogStore.getState().closeAll();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    assetDialogStore.getState().openAddCategory('bank');
    type(await screen.findByTestId('cat-name-input'), 'Funds');
    fireEvent.click(screen.getByTestId('cat-submit'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});
