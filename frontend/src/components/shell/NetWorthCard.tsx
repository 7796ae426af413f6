// The sidebar's net worth over the loaded asset tree, in the base currency.
import { useTranslation } from 'react-i18next';

import { amountDigits, formatDisplayNumber } from '../../lib/formatDisplayNumber';
import { mergeClasses } from '../../lib/mergeClasses';
import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { AnimatedNumber } from '../AnimatedNumber';
import { HintTooltip } from './HintTooltip';

// The figure's type size by the length of its text, so that a long symbol ("NT$") or a large sum
// stays inside the card: [most characters, class] from the largest size down.
const EXPANDED_SIZES: [number, string][] = [
  [14, 'text-headline'],
  [17, 'text-subhead'],
  [Infinity, 'text-footnote'],
];
const COLLAPSED_SIZES: [number, string][] = [
  [6, 'text-caption'],
  [Infinity, 'text-[10px]'],
];
const sizeFor = (text: string, sizes: [number, string][]) => sizes.find(([most]) => text.length <= most)![1];

interface NetWorthCardProps {
  collapsed: boolean;
  netWorth: number;
  onOpen: () => void;
}

export function NetWorthCard({ collapsed, netWorth, onOpen }: NetWorthCardProps) {
  const { t, i18n } = useTranslation();
  const baseCurrency = currencyStore((state) => state.baseCurrency);
  const symbol = currencyStore((state) => state.getCurrencySymbol());
  const privacyMode = privacyStore((state) => state.privacyMode);
  const chipLabel = t('shell.sidebar.baseCurrencyTitle');

  const digits = privacyMode ? '****' : amountDigits(Math.abs(netWorth), baseCurrency, i18n.language);
  const tooltip = `${t('dashboard.netWorth')} ${netWorth < 0 ? '-' : ''}${symbol}${digits}`;

  const card = (
    <button
      type="button"
      data-testid="sidebar-net-worth"
      onClick={onOpen}
      className={mergeClasses(
        'bg-card mx-3 mb-1 rounded-xl text-left shadow-sm transition-transform hover:scale-[1.02] active:scale-[0.98]',
        collapsed ? 'mx-2 flex flex-col items-center px-1 py-2' : 'px-3 py-2.5',
      )}
    >
      {collapsed ? (
        <>
          <AnimatedNumber
            value={netWorth}
            format="compact"
            currencySymbol={symbol}
            className={mergeClasses(
              'font-semibold',
              sizeFor(formatDisplayNumber(netWorth, { format: 'compact', currencySymbol: symbol }), COLLAPSED_SIZES),
            )}
          />
          {baseCurrency && (
            <span
              data-testid="sidebar-base-currency"
              title={chipLabel}
              className="text-muted-foreground text-[10px] uppercase"
            >
              {baseCurrency}
            </span>
          )}
        </>
      ) : (
        <>
          <span className="flex items-center justify-between gap-2">
            <span className="text-caption text-muted-foreground">{t('dashboard.netWorth')}</span>
            {baseCurrency && (
              <span
                data-testid="sidebar-base-currency"
                title={chipLabel}
                className="bg-fill-secondary text-caption rounded-full px-1.5"
              >
                {`${symbol} ${baseCurrency}`}
              </span>
            )}
          </span>
          <AnimatedNumber
            value={netWorth}
            format="currency"
            currency={baseCurrency}
            currencySymbol={symbol}
            locale={i18n.language}
            className={mergeClasses(
              'block',
              sizeFor(
                formatDisplayNumber(netWorth, {
                  format: 'currency',
                  currency: baseCurrency,
                  currencySymbol: symbol,
                  locale: i18n.language,
                }),
                EXPANDED_SIZES,
              ),
            )}
          />
        </>
      )}
    </button>
  );
  return (
    <HintTooltip label={tooltip} side="right" delay={200} offset={10} disabled={!collapsed}>
      {card}
    </HintTooltip>
  );
}
