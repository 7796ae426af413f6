// The first screen's data, asked for by the loading page as it starts, so that the answers are on
// their way while the main script and the screen's code still load (the screens take them through
// `invoke`). The start-up gate's two calls, the lock screen's reading of the settings and the top
// bar's overview come first on every screen.
import { invokeEarly } from './bridge';
import { type PageName, pageForPath } from '../pages/pageModules';

export { dropEarlyAnswers } from './bridge';

const ignore = () => undefined;

// Institutions, then each one's categories, then each category's assets, each step as soon as the
// one before answers (its answer reaches the screen after these follow-up calls are started).
function callTreeEarly(): void {
  void invokeEarly('get_institutions').then((institutions) => {
    for (const institution of institutions) {
      void invokeEarly('get_categories', { institutionId: institution.id }).then((categories) => {
        for (const category of categories) void invokeEarly('get_assets_by_category', { categoryId: category.id });
      }, ignore);
    }
  }, ignore);
}

// The dashboard and the snapshots page both read every valuation over the whole tree.
function callLedgerEarly(): void {
  void invokeEarly('get_all_snapshots');
  callTreeEarly();
  void invokeEarly('list_life_events');
}

const screenCalls: Partial<Record<PageName, () => void>> = { dashboard: callLedgerEarly, snapshots: callLedgerEarly };

export function startFirstCalls(pathname: string): void {
  void invokeEarly('get_base_currency');
  // One for the start-up gate, one for the lock of the page load.
  void invokeEarly('get_settings');
  void invokeEarly('get_settings');
  void invokeEarly('get_portfolio_overview');
  screenCalls[pageForPath(pathname)]?.();
}
