// The window's title bar: drag surface, the screen title or breadcrumb, and the search, privacy,
// filter and window buttons.
import { ChevronRight, Eye, EyeOff, Search, SlidersHorizontal } from 'lucide-react';
import { type MouseEvent, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useLocation } from 'react-router';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import { useMediaQuery } from '../../hooks/useMediaQuery';
import { mergeClasses } from '../../lib/mergeClasses';
import { shortcutCap } from '../../lib/modifierKey';
import { filterStore } from '../../stores/filterStore';
import { privacyStore } from '../../stores/privacyStore';
import { shellStore } from '../../stores/shellStore';
import { breadcrumbItems, type Crumb } from './breadcrumbs';
import { titleBarHandlers } from './windowActions';
import { WindowControls } from './WindowControls';

const SCROLLED_AFTER_PX = 8;

// Stops a press inside a control group from reaching the bar's drag rule.
const stopPress = (event: MouseEvent) => event.stopPropagation();

export function Breadcrumbs({ items }: { items: Crumb[] }) {
  return (
    <nav aria-label="breadcrumb" className="flex min-w-0 items-center gap-1" data-testid="breadcrumbs">
      {items.map((item, index) => {
        const last = index === items.length - 1;
        return (
          <span key={index} className="flex min-w-0 items-center gap-1">
            {index > 0 && <ChevronRight className="text-muted-foreground size-3.5 shrink-0" aria-hidden />}
            {item.href && !last ? (
              <Link to={item.href} className="text-foreground-secondary hover:text-foreground shrink-0">
                {item.label}
              </Link>
            ) : (
              <span className="truncate">{item.label}</span>
            )}
          </span>
        );
      })}
    </nav>
  );
}

function useScrolled(): boolean {
  const [scrolled, setScrolled] = useState(false);
  useEffect(() => {
    const area = document.getElementById('main-scroll-container');
    if (!area) return;
    // The area is new at mount, so unscrolled: reading it now would only force a layout.
    const read = () => setScrolled(area.scrollTop > SCROLLED_AFTER_PX);
    area.addEventListener('scroll', read, { passive: true });
    return () => area.removeEventListener('scroll', read);
  }, []);
  return scrolled;
}

const BAR_BUTTON =
  'flex h-8 items-center justify-center gap-2 rounded-lg px-2 text-foreground-secondary hover:bg-fill-secondary';

export function TopBar() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { data: overview } = usePortfolioOverview();
  const wide = useMediaQuery('(min-width: 1024px)');
  const scrolled = useScrolled();
  const privacyMode = privacyStore((state) => state.privacyMode);
  const inspectorOpen = shellStore((state) => state.inspectorOpen);
  const isFilterOpen = filterStore((state) => state.isFilterOpen);
  const filterOpen = inspectorOpen || isFilterOpen;
  const privacyLabel = t(privacyMode ? 'shell.topbar.showAmounts' : 'shell.topbar.hideAmounts');

  const toggleFilter = () => {
    shellStore.getState().setInspectorOpen(!filterOpen);
    filterStore.getState().setIsFilterOpen(!filterOpen);
  };

  return (
    <header
      data-testid="topbar"
      className={mergeClasses(
        'sticky top-0 z-30 flex h-11 shrink-0 items-center justify-between gap-2 pr-2 pl-14 select-none md:pl-4',
        scrolled && 'glass-panel border-x-0 border-t-0',
      )}
      {...titleBarHandlers}
    >
      <div className="text-headline flex min-w-0 items-center" onMouseDown={stopPress}>
        <Breadcrumbs items={breadcrumbItems(pathname, overview, t)} />
      </div>
      <div className="flex items-center gap-1" onMouseDown={stopPress} onDoubleClick={stopPress}>
        <button
          type="button"
          data-testid="command-palette-trigger"
          aria-label={wide ? undefined : t('shell.topbar.search')}
          onClick={() => shellStore.getState().setPaletteOpen(true)}
          // wide enough for the English hint; a longer one is cut, and its full text is the tooltip
          title={wide ? t('shell.topbar.searchPlaceholder') : undefined}
          className={mergeClasses(BAR_BUTTON, wide && 'bg-fill-tertiary w-72 justify-start')}
        >
          <Search className="size-4" aria-hidden />
          {wide && (
            <>
              <span className="text-footnote flex-1 truncate text-left">{t('shell.topbar.searchPlaceholder')}</span>
              <kbd className="bg-fill-secondary text-caption rounded px-1 font-sans">
                {shortcutCap('K', navigator.userAgent)}
              </kbd>
            </>
          )}
        </button>
        <button
          type="button"
          data-testid="privacy-toggle"
          aria-label={privacyLabel}
          title={privacyLabel}
          aria-pressed={privacyMode}
          onClick={() => privacyStore.getState().togglePrivacyMode()}
          className={mergeClasses(BAR_BUTTON, privacyMode && 'bg-primary/12 text-primary')}
        >
          {privacyMode ? <EyeOff className="size-4" aria-hidden /> : <Eye className="size-4" aria-hidden />}
        </button>
        <button
          type="button"
          data-testid="inspector-trigger"
          aria-label={t('shell.topbar.filter')}
          title={t('shell.topbar.filter')}
          aria-pressed={filterOpen}
          onClick={toggleFilter}
          className={mergeClasses(BAR_BUTTON, filterOpen && 'bg-primary/12 text-primary')}
        >
          <SlidersHorizontal className="size-4" aria-hidden />
        </button>
        <WindowControls />
      </div>
    </header>
  );
}
