// The product name with its small rising-arrow mark, in the sidebar and on the lock screen.
import { useTranslation } from 'react-i18next';

import { mergeClasses } from '../lib/mergeClasses';

const SIZE = {
  sidebar: 'text-[25px]',
  lock: 'text-[clamp(44px,6vw,52px)]',
} as const;

export function BrandWordmark({ variant = 'sidebar' }: { variant?: keyof typeof SIZE }) {
  const { t } = useTranslation();
  return (
    <span
      className={mergeClasses('brand-wordmark inline-flex items-center gap-1 font-bold leading-none', SIZE[variant])}
    >
      <span className="brand-wordmark-name">{t('common.appName')}</span>
      <svg
        className="brand-wordmark-mark"
        width="16"
        height="16"
        viewBox="0 0 16 16"
        fill="none"
        stroke="currentColor"
        strokeWidth="2.5"
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
      >
        <path d="M3 13 13 3M6 3h7v7" />
      </svg>
    </span>
  );
}
