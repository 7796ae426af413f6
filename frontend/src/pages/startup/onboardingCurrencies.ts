// The base currencies offered at the first start, and the set-up's filter.

export interface OnboardingCurrency {
  code: string;
  nameZh: string;
  nameEn: string;
}

export const onboardingCurrencies: readonly OnboardingCurrency[] = [
  { code: 'USD', nameZh: '美元', nameEn: 'US Dollar' },
  { code: 'CNY', nameZh: '人民币', nameEn: 'Chinese Yuan' },
  { code: 'EUR', nameZh: '欧元', nameEn: 'Euro' },
  { code: 'GBP', nameZh: '英镑', nameEn: 'British Pound' },
  { code: 'JPY', nameZh: '日元', nameEn: 'Japanese Yen' },
  { code: 'HKD', nameZh: '港元', nameEn: 'Hong Kong Dollar' },
  { code: 'SGD', nameZh: '新加坡元', nameEn: 'Singapore Dollar' },
  { code: 'AUD', nameZh: '澳元', nameEn: 'Australian Dollar' },
  { code: 'CAD', nameZh: '加拿大元', nameEn: 'Canadian Dollar' },
  { code: 'CHF', nameZh: '瑞士法郎', nameEn: 'Swiss Franc' },
  { code: 'KRW', nameZh: '韩元', nameEn: 'South Korean Won' },
  { code: 'TWD', nameZh: '新台币', nameEn: 'New Taiwan Dollar' },
  { code: 'MYR', nameZh: '马来西亚林吉特', nameEn: 'Malaysian Ringgit' },
  { code: 'THB', nameZh: '泰铢', nameEn: 'Thai Baht' },
  { code: 'NZD', nameZh: '新西兰元', nameEn: 'New Zealand Dollar' },
];

// Entries whose code, Chinese or English name contains the text (any case).
export function filterCurrencies(text: string): OnboardingCurrency[] {
  const wanted = text.toLowerCase();
  return onboardingCurrencies.filter((entry) =>
    [entry.code, entry.nameZh, entry.nameEn].some((name) => name.toLowerCase().includes(wanted)),
  );
}
