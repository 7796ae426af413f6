// The cached wealth timeline and life events, and the life-event mutations. The mutations refresh
// the life-event list only; the wealth timeline follows the change event.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';

import { timelineApi } from './timelineApi';
import type { CreateLifeEventParams, UpdateLifeEventParams } from './types';

export const timelineKeys = {
  all: ['timeline'] as const,
  wealth: (assetIds: string[]) => ['timeline', 'wealth', assetIds] as const,
  lifeEvents: () => ['timeline', 'life-events'] as const,
};

const FRESH = 5 * 60_000;
const KEPT = 10 * 60_000;

export function useWealthTimeline(assetIds: string[]) {
  return useQuery({
    queryKey: timelineKeys.wealth(assetIds),
    queryFn: () => timelineApi.getWealthTimeline(assetIds),
    staleTime: FRESH,
    gcTime: KEPT,
  });
}

export function useLifeEvents() {
  return useQuery({
    queryKey: timelineKeys.lifeEvents(),
    queryFn: timelineApi.listLifeEvents,
    staleTime: FRESH,
    gcTime: KEPT,
  });
}

function useLifeEventMutation<Variables, Result>(mutationFn: (variables: Variables) => Promise<Result>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn,
    onSuccess: () => client.invalidateQueries({ queryKey: timelineKeys.lifeEvents() }),
  });
}

export const useAddLifeEvent = () =>
  useLifeEventMutation((params: CreateLifeEventParams) => timelineApi.addLifeEvent(params));

export const useUpdateLifeEvent = () =>
  useLifeEventMutation(({ id, params }: { id: string; params: UpdateLifeEventParams }) =>
    timelineApi.updateLifeEvent(id, params),
  );

export const useDeleteLifeEvent = () => useLifeEventMutation((id: string) => timelineApi.deleteLifeEvent(id));
