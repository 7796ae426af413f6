// Small records of the native side's forms.
import type { Asset, Institution, LifeEvent } from '../api/types';

export function asset(fields: Partial<Asset> & Pick<Asset, 'id' | 'category_id'>): Asset {
  return {
    name: fields.id,
    currency: 'CNY',
    current_quantity: 1,
    current_unit_price: 0,
    current_market_value: 0,
    current_base_market_value: 0,
    status: 'active',
    nature: 'asset',
    liquidity: 'high',
    risk: 'low',
    tags: [],
    attributes: null,
    adjusted_cost_basis: 0,
    adjusted_cost_basis_base: 0,
    realized_pnl: 0,
    realized_pnl_base: 0,
    cumulative_invested: 0,
    cumulative_invested_base: 0,
    cumulative_withdrawn: 0,
    cumulative_withdrawn_base: 0,
    last_snapshot_value: null,
    last_snapshot_time: null,
    latest_snapshot_time: null,
    created_at: null,
    ...fields,
  };
}

export function institution(id: string): Institution {
  return { id, name: id, institution_type: 'bank', icon: null, sort_order: 0, is_visible: true };
}

export function lifeEvent(id: string, event_date: string): LifeEvent {
  return { id, event_date, title: id, description: null, created_at: '', updated_at: '' };
}
