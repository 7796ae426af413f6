// The built-in guide: topic navigation, a full-text search over every topic, and the selected topic.
import { Search, X } from 'lucide-react';
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { outlineButtonClass } from '../../components/assets/ModalDialog';
import { EmptyState } from '../../components/EmptyState';
import { PageHeader } from '../../components/PageHeader';
import { useMediaQuery } from '../../hooks/useMediaQuery';
import { mergeClasses } from '../../lib/mergeClasses';
import { updateStore } from '../../stores/updateStore';
import { HelpSection } from './HelpSection';
import { HighlightedText } from './HighlightedText';
import { collectSectionTexts, matchesQuery, searchSnippet } from './helpSearch';
import { helpSections, type HelpTopicId } from './helpSections';

export function HelpPage() {
  const { t } = useTranslation();
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState<HelpTopicId>('dashboard');
  const [scrollTo, setScrollTo] = useState<HelpTopicId | null>(null);
  const narrow = useMediaQuery('(max-width: 767px)');
  const update = updateStore((state) => state.update);
  const input = useRef<HTMLInputElement>(null);

  const index = useMemo(() => new Map(helpSections.map(({ id }) => [id, collectSectionTexts(t, id).join('\n')])), [t]);
  const searching = query.trim() !== '';
  const hits = useMemo(
    () =>
      searching
        ? helpSections
            .filter(({ id }) => matchesQuery(index.get(id)!, query))
            .map((topic) => ({ ...topic, snippet: searchSnippet(index.get(topic.id)!, query) ?? '' }))
        : [],
    [index, query, searching],
  );

  const clearQuery = () => {
    setQuery('');
    input.current?.focus();
  };
  const openTopic = (id: HelpTopicId) => {
    setSelected(id);
    setQuery('');
    setScrollTo(id);
  };
  const current = helpSections.find(({ id }) => id === selected)!;

  return (
    <div data-testid="help-page">
      <PageHeader title={t('help.title')} subtitle={t('help.description')} />
      <div className="relative mb-6">
        <Search className="text-muted-foreground pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2" />
        <input
          ref={input}
          data-testid="help-search-input"
          type="search"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
          placeholder={t('help.searchPlaceholder')}
          className="bg-muted/60 focus-visible:ring-primary/50 w-full rounded-xl py-2.5 pr-10 pl-9 text-sm outline-none focus-visible:ring-2"
        />
        {query !== '' && (
          <button
            type="button"
            aria-label={t('common.clearSearch')}
            onClick={clearQuery}
            className="bg-muted-foreground/20 hover:bg-muted-foreground/30 absolute top-1/2 right-2.5 flex size-6 -translate-y-1/2 items-center justify-center rounded-full"
          >
            <X className="size-3.5" />
          </button>
        )}
      </div>
      <div className={narrow ? 'flex flex-col gap-4' : 'grid grid-cols-[220px_1fr] items-start gap-6'}>
        <nav
          aria-label={t('help.title')}
          className={
            narrow ? 'flex gap-2 overflow-x-auto pb-1' : 'bg-muted/40 sticky top-0 flex flex-col gap-1 rounded-2xl p-2'
          }
        >
          {helpSections.map(({ id, icon: Icon }) => {
            const dimmed = searching && !hits.some((hit) => hit.id === id);
            return (
              <button
                key={id}
                type="button"
                data-testid="help-nav"
                data-topic={id}
                aria-current={!searching && id === selected ? 'true' : undefined}
                onClick={() => openTopic(id)}
                className={mergeClasses(
                  'flex shrink-0 items-center gap-2.5 rounded-xl px-3 py-2 text-left text-sm whitespace-nowrap',
                  !searching && id === selected ? 'bg-primary/10 text-primary font-medium' : 'hover:bg-muted',
                  dimmed && 'opacity-35',
                )}
              >
                <span className="relative">
                  <Icon className="size-[17px]" />
                  {id === 'about' && update && !searching && (
                    <span
                      data-testid="help-update-dot"
                      className="bg-primary absolute -top-0.5 -right-0.5 size-2 rounded-full"
                    />
                  )}
                </span>
                {t(`help.tabs.${id}`)}
              </button>
            );
          })}
        </nav>
        <div className="min-w-0">
          {searching && hits.length === 0 && (
            <EmptyState
              icon={Search}
              title={t('help.searchNoResults', { query: query.trim() })}
              description={t('help.searchNoResultsHint')}
              action={
                <button type="button" className={outlineButtonClass} onClick={clearQuery}>
                  {t('common.clearSearch')}
                </button>
              }
            />
          )}
          {searching && hits.length > 0 && (
            <div className="space-y-3">
              <p data-testid="help-result-count" className="text-muted-foreground text-sm">
                {t('help.searchResultCount', { count: hits.length })}
              </p>
              {hits.map(({ id, icon: Icon, snippet }) => (
                <button
                  key={id}
                  type="button"
                  data-testid="help-search-result"
                  data-topic={id}
                  onClick={() => openTopic(id)}
                  className="bg-card hover:bg-muted/50 block w-full rounded-2xl border p-4 text-left"
                >
                  <span className="flex items-center gap-2 font-medium">
                    <Icon className="text-primary size-4" />
                    <HighlightedText text={t(`help.tabs.${id}`)} query={query} />
                  </span>
                  <span className="text-muted-foreground mt-1 block text-sm">
                    <HighlightedText text={snippet} query={query} />
                  </span>
                </button>
              ))}
            </div>
          )}
          {!searching && <HelpSection sectionId={current.id} icon={current.icon} query="" scrollTo={scrollTo} />}
        </div>
      </div>
    </div>
  );
}
