// A small hand-made portfolio in base USD, seeded through the commands, with valuations dated
// relative to today (local calendar of this process, whose TZ the flows set):
//
//   Growth Share  high risk, high liquidity     60 days ago 10 × 500 = 5,000; today 10 × 700 = 7,000
//   Savings       low risk, very high liquidity 2 years ago 2,500; 60 days ago 3,000
//   Euro Fund     EUR, medium/medium            30 days ago 1,000 EUR at 1.1 = 1,100 USD
//   Car Loan      liability                     60 days ago 2,000
//
// Totals: assets 7,000 + 3,000 + 1,100 = 11,100, liabilities 2,000, net worth 9,100, debt ratio
// 18 %, high risk 7,000 / 11,100 = 63 % (alert). Life events: "Bought a car" 60 days ago and
// "New job" 45 days ago (both inside the timeline, the second between two points).
import { randomUUID } from 'node:crypto';

const pad = (n) => String(n).padStart(2, '0');

// The local calendar day `days` before today ("YYYY-MM-DD"); `years` moves whole years back.
export function daysAgo(days, years = 0) {
  const date = new Date();
  date.setFullYear(date.getFullYear() - years);
  date.setDate(date.getDate() - days);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export const EXPECTED = { netWorth: '$9,100.00', debtRatio: '18%', totalAssets: 11100, totalLiabilities: 2000 };

// Creates an asset without a first valuation (quantity and value 0).
export async function makeAsset(call, categoryId, fields) {
  const asset = {
    id: randomUUID(),
    category_id: categoryId,
    currency: 'USD',
    current_quantity: 0,
    current_unit_price: 0,
    current_market_value: 0,
    current_base_market_value: 0,
    status: 'active',
    nature: 'asset',
    liquidity: 'high',
    risk: 'low',
    tags: [],
    adjusted_cost_basis: 0,
    adjusted_cost_basis_base: 0,
    ...fields,
  };
  await call('create_asset', { asset });
  return asset;
}

export async function value(call, asset, snapshot_date, quantity, unit_price, exchange_rate = '1', note) {
  const input = { asset_id: asset.id, snapshot_date, quantity, unit_price, currency: asset.currency, exchange_rate };
  if (note) input.note = note;
  const stored = await call('upsert_snapshot', { input });
  return typeof stored === 'string' ? JSON.parse(stored) : stored;
}

// Seeds the portfolio through `call(command, args)`; returns the made records.
export async function seedPortfolio(call) {
  await call('set_base_currency', { currency: 'USD' });
  const institution = { id: randomUUID(), name: 'Harbour Bank', institution_type: 'bank', icon: null, sort_order: 0, is_visible: true };
  await call('create_institution', { institution });
  const category = { id: randomUUID(), institution_id: institution.id, name: 'Holdings', sort_order: 0 };
  await call('create_category', { category });

  const growth = await makeAsset(call, category.id, { name: 'Growth Share', risk: 'high', liquidity: 'high' });
  const savings = await makeAsset(call, category.id, { name: 'Savings', risk: 'low', liquidity: 'very_high' });
  const euro = await makeAsset(call, category.id, { name: 'Euro Fund', currency: 'EUR', risk: 'medium', liquidity: 'medium' });
  const loan = await makeAsset(call, category.id, { name: 'Car Loan', nature: 'liability', liquidity: 'low' });

  await value(call, growth, daysAgo(60), '10', '500');
  await value(call, growth, daysAgo(0), '10', '700');
  const old = await value(call, savings, daysAgo(0, 2), '2500', '1', '1', 'opening balance');
  await value(call, savings, daysAgo(60), '3000', '1');
  await value(call, euro, daysAgo(30), '1000', '1', '1.1');
  await value(call, loan, daysAgo(60), '1', '2000');

  const car = await call('add_life_event', { params: { event_date: daysAgo(60), title: 'Bought a car', description: 'Family car' } });
  const job = await call('add_life_event', { params: { event_date: daysAgo(45), title: 'New job', description: '' } });
  return { institution, category, growth, savings, euro, loan, old, events: { car, job } };
}
