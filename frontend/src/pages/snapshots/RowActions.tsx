// The edit and delete buttons at the end of a ledger row.
import { Pencil, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

export function RowActions({ onEdit, onDelete }: { onEdit: () => void; onDelete: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex gap-1">
      <button
        type="button"
        title={t('common.edit', 'Edit')}
        aria-label={t('common.edit', 'Edit')}
        className="hover:bg-muted rounded p-1.5"
        onClick={onEdit}
      >
        <Pencil className="size-4" />
      </button>
      <button
        type="button"
        title={t('common.delete', 'Delete')}
        aria-label={t('common.delete', 'Delete')}
        className="hover:bg-muted hover:text-destructive rounded p-1.5"
        onClick={onDelete}
      >
        <Trash2 className="size-4" />
      </button>
    </div>
  );
}
