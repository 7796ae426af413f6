// A donut of the active assets by one tag with its legend; a slice or an entry opens the assets
// page filtered to it.
import { lazy, Suspense, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import { mergeClasses } from '../../lib/mergeClasses';
import { type DonutSegment, segmentShare, segmentTotal } from './dashboardFigures';

// Asked for at the card's first render (see the hero's chart).
const DonutPie = lazy(() => import('./DonutPie'));

interface DistributionDonutCardProps {
  title: string;
  segments: DonutSegment[];
  drillUrl?: (segment: DonutSegment) => string;
  alert?: ReactNode;
  testId?: string;
}

export function DistributionDonutCard({ title, segments, drillUrl, alert, testId }: DistributionDonutCardProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [hovered, setHovered] = useState<string | null>(null);
  const sum = segmentTotal(segments);
  const drawn = sum > 0 ? segments.filter((segment) => segment.value > 0) : [];
  const hoveredSegment = drawn.find((segment) => segment.key === hovered);
  const centre = sum <= 0 ? 0 : hoveredSegment ? segmentShare(hoveredSegment.value, sum) : 100;
  const open = (segment: DonutSegment) => drillUrl && void navigate(drillUrl(segment));

  return (
    <section data-testid={testId} className="bg-background-elevated relative rounded-2xl border p-5">
      <div className="mb-3 flex items-center justify-between gap-2">
        <h2 className="text-headline">{title}</h2>
        {alert}
      </div>
      <div className="flex items-center gap-5">
        <div className="relative size-32 shrink-0">
          {drawn.length > 0 ? (
            <Suspense fallback={<div className="border-fill absolute inset-[6px] rounded-full border-[18px]" />}>
              <DonutPie drawn={drawn} onHover={setHovered} onOpen={open} />
            </Suspense>
          ) : (
            <div className="border-fill absolute inset-[6px] rounded-full border-[18px]" />
          )}
          <div
            data-testid="donut-centre"
            className="pointer-events-none absolute inset-0 flex items-center justify-center font-mono text-lg font-semibold"
          >
            {`${centre.toFixed(0)}%`}
          </div>
        </div>
        <ul className="flex min-w-0 flex-1 flex-col gap-1">
          {segments.map((segment) => (
            <li key={segment.key}>
              <button
                type="button"
                data-testid={`legend-${segment.key}`}
                disabled={segment.value <= 0 || !drillUrl}
                className={mergeClasses(
                  'hover:bg-muted/60 flex w-full items-center gap-2 rounded-md px-2 py-1 text-left text-sm transition-opacity disabled:cursor-default disabled:hover:bg-transparent',
                  hovered !== null && hovered !== segment.key && 'opacity-40',
                )}
                onMouseEnter={() => setHovered(segment.key)}
                onMouseLeave={() => setHovered(null)}
                onClick={() => open(segment)}
              >
                <span className="size-2.5 shrink-0 rounded-full" style={{ background: segment.color }} />
                <span className="min-w-0 flex-1 break-words">{t(segment.labelKey)}</span>
                <span className="text-muted-foreground font-mono text-xs">{`${segmentShare(segment.value, sum).toFixed(1)}%`}</span>
              </button>
            </li>
          ))}
        </ul>
      </div>
      {sum === 0 && <div className="text-muted-foreground mt-2 text-center text-xs">{t('common.notApplicable')}</div>}
    </section>
  );
}
