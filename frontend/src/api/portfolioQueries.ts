// The cached portfolio overview and its invalidation after the asset actions.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';

import { getPortfolioOverview } from './commandApi';

export const portfolioKeys = {
  all: ['portfolio'] as const,
  overview: () => ['portfolio', 'overview'] as const,
};

export function usePortfolioOverview() {
  return useQuery({
    queryKey: portfolioKeys.overview(),
    queryFn: getPortfolioOverview,
    staleTime: 30_000,
    gcTime: 10 * 60_000,
  });
}

// Marks every portfolio query stale; mounted ones reload at once.
export function useInvalidatePortfolio(): () => Promise<void> {
  const client = useQueryClient();
  return useCallback(() => client.invalidateQueries({ queryKey: portfolioKeys.all }), [client]);
}
