// The global filters: a search text (written to the store 200 ms after the last edit) and one pill
// per nature, risk level and liquidity level.
import { Search, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { AssetLiquidity, AssetNature, AssetRisk } from '../../api/types';
import { mergeClasses } from '../../lib/mergeClasses';
import { ALL_LIQUIDITIES, ALL_NATURES, ALL_RISKS, filterStore } from '../../stores/filterStore';

const SEARCH_WRITE_MS = 200;

// "very_high" -> "VeryHigh": the option's label key is "assets.form." + group + this.
const labelSuffix = (value: string) =>
  value
    .split('_')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join('');

// The field's own text follows the store when the store changes elsewhere, and is written back to
// it once the typing pauses; leaving the panel drops a pending write.
function useDebouncedSearch() {
  const searchQuery = filterStore((state) => state.searchQuery);
  const [text, setText] = useState(searchQuery);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => setText(searchQuery), [searchQuery]);
  useEffect(() => () => clearTimeout(timer.current), []);

  const edit = (next: string) => {
    setText(next);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => filterStore.getState().setSearchQuery(next), SEARCH_WRITE_MS);
  };
  return [text, edit] as const;
}

interface PillGroupProps<T extends string> {
  group: 'nature' | 'risk' | 'liquidity';
  values: readonly T[];
  selected: T[];
  toggle: (value: T) => void;
}

function PillGroup<T extends string>({ group, values, selected, toggle }: PillGroupProps<T>) {
  const { t } = useTranslation();
  return (
    <section className="flex flex-col gap-2" data-testid={`filter-group-${group}`}>
      <h3 className="text-footnote text-muted-foreground font-semibold">{t(`assets.form.${group}`)}</h3>
      <div className="flex flex-wrap gap-2">
        {values.map((value) => {
          const on = selected.includes(value);
          return (
            <button
              key={value}
              type="button"
              aria-pressed={on}
              data-value={value}
              onClick={() => toggle(value)}
              className={mergeClasses(
                'text-footnote rounded-full border px-3 py-1',
                on ? 'border-primary bg-primary/12 text-primary' : 'text-foreground-secondary hover:bg-fill-tertiary',
              )}
            >
              {t(`assets.form.${group}${labelSuffix(value)}`)}
            </button>
          );
        })}
      </div>
    </section>
  );
}

export function FilterPanel() {
  const { t } = useTranslation();
  const [text, edit] = useDebouncedSearch();
  const filters = filterStore();
  const everything =
    filters.filterNature.length === ALL_NATURES.length &&
    filters.filterRisk.length === ALL_RISKS.length &&
    filters.filterLiquidity.length === ALL_LIQUIDITIES.length;

  return (
    <div className="flex flex-col gap-5">
      <label className="bg-fill-tertiary flex items-center gap-2 rounded-full px-3">
        <Search className="text-muted-foreground size-4" aria-hidden />
        <input
          value={text}
          onChange={(event) => edit(event.target.value)}
          placeholder={t('assets.searchPlaceholder')}
          data-testid="filter-search"
          className="text-subhead h-9 min-w-0 flex-1 bg-transparent outline-none"
        />
        {text !== '' && (
          <button type="button" aria-label={t('common.clearSearch')} onClick={() => edit('')}>
            <X className="text-muted-foreground size-4" aria-hidden />
          </button>
        )}
      </label>
      <div className="flex items-center justify-between">
        <span className="text-footnote font-semibold">{t('common.filterOptions')}</span>
        <span className="flex gap-1">
          {(
            [
              ['common.selectAll', filters.selectAllFilters],
              ['common.reset', filters.resetFilters],
            ] as const
          ).map(([label, restore]) => (
            <button
              key={label}
              type="button"
              disabled={everything}
              onClick={restore}
              className="text-caption text-primary rounded px-2 py-0.5 disabled:opacity-40"
            >
              {t(label)}
            </button>
          ))}
        </span>
      </div>
      <PillGroup<AssetNature>
        group="nature"
        values={ALL_NATURES}
        selected={filters.filterNature}
        toggle={filters.toggleNature}
      />
      <PillGroup<AssetRisk> group="risk" values={ALL_RISKS} selected={filters.filterRisk} toggle={filters.toggleRisk} />
      <PillGroup<AssetLiquidity>
        group="liquidity"
        values={ALL_LIQUIDITIES}
        selected={filters.filterLiquidity}
        toggle={filters.toggleLiquidity}
      />
    </div>
  );
}
