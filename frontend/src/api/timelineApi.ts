// The wealth timeline and the life events.
import { invoke } from '../lib/bridge';
import type { CreateLifeEventParams, LifeEvent, TimelinePoint, UpdateLifeEventParams } from './types';

export const timelineApi = {
  addLifeEvent: (params: CreateLifeEventParams) => invoke<LifeEvent>('add_life_event', { params }),
  listLifeEvents: () => invoke<LifeEvent[]>('list_life_events'),
  updateLifeEvent: (id: string, params: UpdateLifeEventParams) =>
    invoke<LifeEvent>('update_life_event', { id, params }),
  deleteLifeEvent: (id: string) => invoke<null>('delete_life_event', { id }),
  getWealthTimeline: (assetIds: string[]) => invoke<TimelinePoint[]>('get_wealth_timeline', { assetIds }),
};
