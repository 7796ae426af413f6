// The base currency (set by the start-up gate and by fetchBaseCurrency) and currency symbols.
import { create } from 'zustand';

import { getBaseCurrency } from '../api/commandApi';

const SYMBOLS: Readonly<Record<string, string>> = {
  USD: '$',
  EUR: '€',
  CNY: '¥',
  JPY: '¥',
  GBP: '£',
  HKD: 'HK$',
  AUD: 'A$',
  CAD: 'C$',
  CHF: 'CHF',
  NZD: 'NZ$',
  KRW: '₩',
  SGD: 'S$',
  TWD: 'NT$',
  THB: '฿',
  PHP: '₱',
  IDR: 'Rp',
  VND: '₫',
  INR: '₹',
  RUB: '₽',
  BRL: 'R$',
  TRY: '₺',
  ZAR: 'R',
  MOP: 'MOP$',
  MYR: 'RM',
};

interface CurrencyState {
  baseCurrency: string | null;
  setBaseCurrency: (code: string | null) => void;
  fetchBaseCurrency: () => Promise<void>;
  getSymbolByCode: (code: string) => string;
  getCurrencySymbol: (code?: string) => string;
}

export const currencyStore = create<CurrencyState>()((set, get) => ({
  baseCurrency: null,
  setBaseCurrency: (baseCurrency) => set({ baseCurrency }),
  async fetchBaseCurrency() {
    try {
      set({ baseCurrency: await getBaseCurrency() });
    } catch (error) {
      console.error('Failed to fetch base currency', error);
    }
  },
  // An unknown code shows itself.
  getSymbolByCode: (code) => SYMBOLS[code] ?? code,
  getCurrencySymbol: (code) => get().getSymbolByCode(get().baseCurrency ?? code ?? 'CNY'),
}));
