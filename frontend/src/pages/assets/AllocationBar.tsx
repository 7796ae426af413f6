// A horizontal bar of shares; hovering or focusing a segment dims the others and shows its share.
import { useState } from 'react';

import { type AllocationSegment, drawnSegments } from './display';

interface AllocationBarProps {
  segments: AllocationSegment[];
  onSegmentClick?: (segment: AllocationSegment) => void;
  height?: number;
}

export function AllocationBar({ segments, onSegmentClick, height = 12 }: AllocationBarProps) {
  const [hovered, setHovered] = useState<string | null>(null);
  const drawn = drawnSegments(segments);
  const active = drawn.find((segment) => segment.id === hovered);
  return (
    <div className="relative">
      <div
        role="group"
        aria-label="allocation"
        className="bg-fill flex w-full overflow-hidden rounded-full"
        style={{ height }}
      >
        {drawn.map((segment) => (
          <button
            key={segment.id}
            type="button"
            data-testid="allocation-segment"
            aria-label={`${segment.label} ${segment.share.toFixed(1)}%`}
            className="h-full transition-opacity first:rounded-l-full last:rounded-r-full"
            style={{
              width: `${segment.share}%`,
              background: segment.color,
              opacity: hovered && hovered !== segment.id ? 0.45 : 1,
            }}
            onMouseEnter={() => setHovered(segment.id)}
            onMouseLeave={() => setHovered(null)}
            onFocus={() => setHovered(segment.id)}
            onBlur={() => setHovered(null)}
            onClick={() => onSegmentClick?.(segment)}
          />
        ))}
      </div>
      {active && (
        <div
          role="tooltip"
          className="glass-panel absolute bottom-full left-1/2 mb-2 -translate-x-1/2 rounded-lg px-3 py-2 text-xs whitespace-nowrap"
        >
          <div className="flex items-center gap-2">
            <span className="size-2 rounded-full" style={{ background: active.color }} />
            <span>{active.label}</span>
            <span className="font-mono">{active.share.toFixed(1)}%</span>
          </div>
          {active.detail && <div className="text-muted-foreground mt-0.5 font-mono">{active.detail}</div>}
        </div>
      )}
    </div>
  );
}
