// The life events, newest first, along a hairline; each opens for editing, and one more can be added.
import { Plus } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useLifeEvents } from '../../api/timelineQueries';
import type { LifeEvent } from '../../api/types';
import { visibleEvents } from '../../pages/snapshots/ledger';
import { LifeEventDialog } from './LifeEventDialog';

const ALL_DATES = { start: null, end: null };

export function MilestonesCard() {
  const { t } = useTranslation();
  const lifeEvents = useLifeEvents();
  const [dialog, setDialog] = useState<{ open: boolean; event: LifeEvent | null }>({ open: false, event: null });
  // Newest first; events of one day keep their order of arrival.
  const events = useMemo(() => visibleEvents(lifeEvents.data ?? [], ALL_DATES, 'desc'), [lifeEvents.data]);
  return (
    <section
      data-testid="milestones-card"
      className="bg-background-elevated flex h-full flex-col rounded-2xl border p-5"
    >
      <h2 className="text-headline mb-3">{t('dashboard.lifeEvents', '人生大事')}</h2>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {lifeEvents.isPending ? (
          <div className="flex flex-col gap-3">
            {[0, 1, 2].map((index) => (
              <div key={index} className="flex animate-pulse items-center gap-3">
                <div className="bg-fill size-3 rounded-full" />
                <div className="bg-fill h-3 w-16 rounded" />
                <div className="bg-fill h-3 flex-1 rounded" />
              </div>
            ))}
          </div>
        ) : events.length === 0 ? (
          <p className="text-muted-foreground py-6 text-center text-sm">
            {t('dashboard.noLifeEvents', '还没有里程碑，点击下方添加')}
          </p>
        ) : (
          <ol className="relative">
            <span className="bg-separator absolute top-0 bottom-0 left-[5px] w-px" aria-hidden="true" />
            {events.map((event) => (
              <li key={event.id}>
                <button
                  type="button"
                  data-testid="milestone"
                  className="group hover:bg-muted/50 relative flex w-full items-start gap-3 rounded-lg py-2 pr-2 text-left"
                  onClick={() => setDialog({ open: true, event })}
                >
                  <span className="ring-background relative mt-1 size-3 shrink-0 rounded-full bg-[hsl(var(--chart-4))] ring-2 transition-transform group-hover:scale-125" />
                  <span className="min-w-0 flex-1">
                    <span className="text-muted-foreground block font-mono text-xs">{event.event_date}</span>
                    <span className="block truncate text-sm font-medium">{event.title}</span>
                    {event.description && (
                      <span className="text-muted-foreground line-clamp-2 text-xs">{event.description}</span>
                    )}
                  </span>
                </button>
              </li>
            ))}
          </ol>
        )}
      </div>
      <button
        type="button"
        data-testid="add-milestone"
        className="text-muted-foreground hover:text-foreground mt-3 inline-flex w-full items-center justify-center gap-1 rounded-lg border border-dashed py-2 text-sm"
        onClick={() => setDialog({ open: true, event: null })}
      >
        <Plus className="size-4" />
        {t('dashboard.addMilestone', '添加里程碑')}
      </button>
      <LifeEventDialog
        isOpen={dialog.open}
        eventToEdit={dialog.event}
        onClose={() => setDialog({ open: false, event: null })}
      />
    </section>
  );
}
