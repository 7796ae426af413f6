// The wealth timeline and the life events.
import { invoke } from './bridge';
import type { CreateLifeEventParams, UpdateLifeEventParams } from './types';

export const timelineApi = {
  addLifeEvent: (params: CreateLifeEventParams) => invoke('add_life_event', { params }),
  listLifeEvents: () => invoke('list_life_events'),
  updateLifeEvent: (id: string, params: UpdateLifeEventParams) => invoke('update_life_event', { id, params }),
  deleteLifeEvent: (id: string) => invoke('delete_life_event', { id }),
  getWealthTimeline: (assetIds: string[]) => invoke('get_wealth_timeline', { assetIds }),
};
