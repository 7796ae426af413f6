// One institution, one of its categories and one asset in it, in the page's record forms, with fresh
// ids: the starting data of the scripted tests that drive the real program.
import { randomUUID } from 'node:crypto';

export function sampleHierarchy() {
  const institution = {
    id: randomUUID(), name: 'Harbour Bank', institution_type: 'bank', icon: null, sort_order: 0, is_visible: true,
  };
  const category = { id: randomUUID(), institution_id: institution.id, name: 'Funds', sort_order: 0 };
  const asset = {
    id: randomUUID(), category_id: category.id, name: 'Index fund', currency: 'CNY',
    current_quantity: 0, current_unit_price: 0, current_market_value: 0, current_base_market_value: 0,
    status: 'active', nature: 'asset', liquidity: 'high', risk: 'medium', tags: ['core'], attributes: null,
    adjusted_cost_basis: 0, adjusted_cost_basis_base: 0, realized_pnl: 0, realized_pnl_base: 0,
    cumulative_invested: 0, cumulative_invested_base: 0, cumulative_withdrawn: 0, cumulative_withdrawn_base: 0,
    last_snapshot_value: null, last_snapshot_time: null, latest_snapshot_time: null, created_at: null,
  };
  return { institution, category, asset };
}
