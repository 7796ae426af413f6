// The edit and delete buttons at the end of a ledger row. The titles come translated from the table,
// once for all its rows: a row drawn while the ledger scrolls looks nothing up.
import { Pencil, Trash2 } from 'lucide-react';
import type { TFunction } from 'i18next';

export interface ActionLabels {
  edit: string;
  delete: string;
}

export const actionLabels = (t: TFunction): ActionLabels => ({
  edit: t('common.edit', 'Edit'),
  delete: t('common.delete', 'Delete'),
});

interface RowActionsProps {
  labels: ActionLabels;
  onEdit: () => void;
  onDelete: () => void;
}

export function RowActions({ labels, onEdit, onDelete }: RowActionsProps) {
  return (
    <div className="flex gap-1">
      <button
        type="button"
        title={labels.edit}
        aria-label={labels.edit}
        className="hover:bg-muted rounded p-1.5"
        onClick={onEdit}
      >
        <Pencil className="size-4" />
      </button>
      <button
        type="button"
        title={labels.delete}
        aria-label={labels.delete}
        className="hover:bg-muted hover:text-destructive rounded p-1.5"
        onClick={onDelete}
      >
        <Trash2 className="size-4" />
      </button>
    </div>
  );
}
