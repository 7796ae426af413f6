// The life events within the range, with edit and delete buttons.
import { ArrowUpDown } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { LifeEvent } from '../../api/types';
import { mergeClasses } from '../../lib/mergeClasses';
import type { SortOrder } from './ledger';
import { actionLabels, RowActions } from './RowActions';

interface LifeEventsTableProps {
  events: LifeEvent[];
  sortOrder: SortOrder;
  onToggleSort: () => void;
  onEdit: (event: LifeEvent) => void;
  onDelete: (event: LifeEvent) => void;
}

export function LifeEventsTable({ events, sortOrder, onToggleSort, onEdit, onDelete }: LifeEventsTableProps) {
  const { t } = useTranslation();
  const labels = actionLabels(t);
  const header = 'text-caption bg-fill-tertiary px-3 py-2 text-left font-semibold uppercase';
  return (
    <div className="bg-background-elevated overflow-x-auto rounded-2xl border">
      <table data-testid="life-event-table" className="w-full text-sm">
        <thead>
          <tr>
            <th className={header}>
              <button type="button" className="inline-flex items-center gap-1 uppercase" onClick={onToggleSort}>
                {t('timeline.eventDate', 'Date')}
                <ArrowUpDown className={mergeClasses('size-3.5', sortOrder === 'desc' && 'text-primary')} />
              </button>
            </th>
            <th className={header}>{t('timeline.eventTitle', 'Title')}</th>
            <th className={header}>{t('timeline.eventDesc', 'Description')}</th>
            <th className={`${header} sticky right-0`}>{t('common.actions', '操作')}</th>
          </tr>
        </thead>
        <tbody>
          {events.length === 0 ? (
            <tr>
              <td colSpan={4} className="text-muted-foreground px-3 py-10 text-center">
                {t('snapshots.emptyFilter', '暂无符合条件的记录')}
              </td>
            </tr>
          ) : (
            events.map((event) => (
              <tr key={event.id} data-testid="life-event-row" className="border-t">
                <td className="px-3 py-3 font-mono">{event.event_date}</td>
                <td className="px-3 py-3 break-words">{event.title}</td>
                <td className="max-w-[300px] px-3 py-3 break-words">{event.description || '-'}</td>
                <td className="bg-background-elevated sticky right-0 px-3 py-3">
                  <RowActions labels={labels} onEdit={() => onEdit(event)} onDelete={() => onDelete(event)} />
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}
