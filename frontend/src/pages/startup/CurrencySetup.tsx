// The first start's choice of the base currency, once and for good. A refusal because a code was
// stored meanwhile (another window, the MCP tools) completes with that stored code.
import { Check, ChevronRight, Globe, Search } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getBaseCurrency, setBaseCurrency } from '../../api/commandApi';
import { titleBarHandlers } from '../../components/shell/windowActions';
import { WindowControls } from '../../components/shell/WindowControls';
import { useModalFocus } from '../../hooks/useModalFocus';
import { mergeClasses } from '../../lib/mergeClasses';
import { currencyStore } from '../../stores/currencyStore';
import { filterCurrencies } from './onboardingCurrencies';

async function storeBaseCurrency(code: string): Promise<string> {
  try {
    await setBaseCurrency(code);
    return code;
  } catch (error) {
    const stored = await getBaseCurrency().catch(() => null);
    if (stored) return stored;
    throw error;
  }
}

export function CurrencySetup({ onComplete }: { onComplete: () => void }) {
  const { t, i18n } = useTranslation();
  const [selected, setSelected] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [search, setSearch] = useState('');
  const [failed, setFailed] = useState(false);
  const dialog = useModalFocus<HTMLDivElement>();
  const chinese = i18n.language.startsWith('zh');
  const entries = filterCurrencies(search);

  async function confirm() {
    if (!selected) return;
    setSaving(true);
    setFailed(false);
    try {
      const code = await storeBaseCurrency(selected);
      currencyStore.getState().setBaseCurrency(code);
      onComplete();
    } catch (error) {
      console.error('Failed to set base currency:', error);
      setFailed(true);
    } finally {
      setSaving(false);
    }
  }

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4 backdrop-blur-sm"
      {...titleBarHandlers}
    >
      <div className="absolute top-0 right-0 flex h-9 items-start">
        <WindowControls />
      </div>
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby="currency-setup-title"
        tabIndex={-1}
        // the card is not part of the drag surface around it
        onMouseDown={(event) => event.stopPropagation()}
        onDoubleClick={(event) => event.stopPropagation()}
        className="bg-card text-card-foreground w-full max-w-lg rounded-2xl p-6 shadow-2xl"
      >
        <div className="bg-primary/12 text-primary mb-4 flex size-12 items-center justify-center rounded-full">
          <Globe className="size-6" aria-hidden />
        </div>
        <h2 id="currency-setup-title" className="text-title2">
          {t('onboarding.currencySetup.title')}
        </h2>
        <p className="text-subhead mt-1 font-medium">{t('onboarding.currencySetup.subtitle')}</p>
        <p className="text-footnote text-muted-foreground mt-2">{t('onboarding.currencySetup.description')}</p>
        <label className="bg-fill-tertiary mt-4 flex items-center gap-2 rounded-xl px-3">
          <Search className="text-muted-foreground size-4" aria-hidden />
          <input
            data-autofocus
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder={t('onboarding.currencySetup.searchPlaceholder')}
            className="text-subhead h-10 flex-1 bg-transparent outline-none"
          />
        </label>
        <div className="mt-3 max-h-56 overflow-y-auto" data-testid="currency-setup-list">
          {entries.length === 0 ? (
            <p className="text-footnote text-muted-foreground p-3">{t('common.noResults', { query: search })}</p>
          ) : (
            entries.map((entry) => (
              <button
                key={entry.code}
                type="button"
                disabled={saving}
                aria-pressed={selected === entry.code}
                onClick={() => setSelected(entry.code)}
                className={mergeClasses(
                  'text-subhead flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left',
                  selected === entry.code ? 'bg-primary/12 text-primary' : 'hover:bg-fill-secondary',
                )}
              >
                <span className="w-12 font-bold">{entry.code}</span>
                <span className="flex-1">{chinese ? entry.nameZh : entry.nameEn}</span>
                {selected === entry.code && <Check className="size-4" aria-hidden />}
              </button>
            ))
          )}
        </div>
        {failed && (
          <p role="alert" className="text-footnote text-destructive mt-3">
            {t('startup.currencySaveFailed')}
          </p>
        )}
        <button
          type="button"
          disabled={!selected || saving}
          onClick={() => void confirm()}
          className="bg-primary text-primary-foreground text-subhead mt-4 flex h-11 w-full items-center justify-center gap-1 rounded-xl font-semibold disabled:opacity-50"
        >
          {t(saving ? 'onboarding.currencySetup.selecting' : 'onboarding.currencySetup.confirm')}
          {selected && <ChevronRight className="size-4" aria-hidden />}
        </button>
      </div>
    </div>
  );
}
