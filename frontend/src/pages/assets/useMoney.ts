// The asset screens' money writer: the base currency's symbol, the privacy mask and the UI language.
import { useTranslation } from 'react-i18next';

import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { formatAmount, formatSignedPnl, wholeNumber } from './display';

export function useMoney() {
  const { i18n } = useTranslation();
  const privacy = privacyStore((state) => state.privacyMode);
  currencyStore((state) => state.baseCurrency);
  const symbol = currencyStore.getState().getCurrencySymbol();
  const locale = i18n.language;
  return {
    symbol,
    privacy,
    amount: (value: number) => formatAmount(value, symbol, privacy, locale),
    whole: (value: number) => wholeNumber(value, privacy, locale),
    signedPnl: (value: number) => formatSignedPnl(value, privacy, locale),
  };
}
