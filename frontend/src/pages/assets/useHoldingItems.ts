// The overview's items split into active and archived, and those that pass the filters and search.
import { useMemo } from 'react';

import type { PortfolioOverview } from '../../api/types';
import { filterStore } from '../../stores/filterStore';
import { filterHoldingItems, isFiltered, matchesSearch, toHoldingItem } from './holdings';

export function useHoldingItems(overview: PortfolioOverview | undefined) {
  const search = filterStore((state) => state.searchQuery);
  const risks = filterStore((state) => state.filterRisk);
  const liquidities = filterStore((state) => state.filterLiquidity);
  const natures = filterStore((state) => state.filterNature);
  const items = useMemo(() => (overview?.holdings ?? []).map(toHoldingItem), [overview]);
  return useMemo(() => {
    const filters = { risks, liquidities, natures, search };
    const active = items.filter((item) => item.status === 'active');
    const archived = items.filter((item) => item.status === 'archived');
    return {
      active,
      archived,
      shown: filterHoldingItems(active, filters),
      shownArchived: archived.filter((item) => matchesSearch(item, search)),
      filtered: isFiltered(filters),
    };
  }, [items, risks, liquidities, natures, search]);
}
