// The filter inspector's title, in the side panel and in the bottom sheet.
import { Filter } from 'lucide-react';
import { useTranslation } from 'react-i18next';

export function InspectorHeading() {
  const { t } = useTranslation();
  return (
    <span className="text-headline flex items-center gap-2">
      <Filter className="size-4" aria-hidden />
      {t('shell.inspector.title')}
    </span>
  );
}
