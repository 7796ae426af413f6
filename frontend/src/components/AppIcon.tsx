// The application icon; decorative copies are hidden from assistive technology.
import { useTranslation } from 'react-i18next';

export function AppIcon({ className, decorative = false }: { className?: string; decorative?: boolean }) {
  const { t } = useTranslation();
  return (
    <img
      src="/zantel-Icon.png"
      width={256}
      height={256}
      draggable={false}
      alt={decorative ? '' : t('common.appName')}
      aria-hidden={decorative || undefined}
      className={className}
    />
  );
}
