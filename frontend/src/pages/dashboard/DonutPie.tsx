// The ring of a distribution donut, its slices and their tooltip. A chunk of its own with the chart
// library, so that the dashboard's figures do not wait for it.
import { useTranslation } from 'react-i18next';
import { Cell, Pie, PieChart, Sector, type PieSectorDataItem, Tooltip } from 'recharts';

import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { formatAmount } from '../assets/display';
import type { DonutSegment } from './dashboardFigures';

interface DonutPieProps {
  // the segments with a value, in order
  drawn: DonutSegment[];
  onHover: (key: string | null) => void;
  onOpen: (segment: DonutSegment) => void;
}

export default function DonutPie({ drawn, onHover, onOpen }: DonutPieProps) {
  const { t, i18n } = useTranslation();
  const privacy = privacyStore((state) => state.privacyMode);
  currencyStore((state) => state.baseCurrency);
  const symbol = currencyStore.getState().getCurrencySymbol();
  return (
    <PieChart width={128} height={128}>
      <Pie
        data={drawn}
        dataKey="value"
        nameKey="key"
        innerRadius={40}
        outerRadius={58}
        paddingAngle={2}
        cornerRadius={4}
        stroke="none"
        isAnimationActive={false}
        activeShape={(sector: PieSectorDataItem) => <Sector {...sector} outerRadius={62} />}
        onMouseEnter={(_, index) => onHover(drawn[index]?.key ?? null)}
        onMouseLeave={() => onHover(null)}
        onClick={(_, index) => drawn[index] && onOpen(drawn[index])}
      >
        {drawn.map((segment) => (
          <Cell
            key={segment.key}
            data-testid={`slice-${segment.key}`}
            fill={segment.color}
            className="cursor-pointer outline-none"
          />
        ))}
      </Pie>
      <Tooltip
        allowEscapeViewBox={{ x: true, y: true }}
        wrapperStyle={{ zIndex: 50 }}
        content={({ active, payload }) => {
          const segment = active ? (payload?.[0]?.payload as DonutSegment | undefined) : undefined;
          if (!segment) return null;
          return (
            <div className="glass-panel rounded-lg px-2.5 py-1.5 text-xs whitespace-nowrap">
              <div>{t(segment.labelKey)}</div>
              <div className="font-mono font-semibold">
                {formatAmount(segment.value, symbol, privacy, i18n.language)}
              </div>
            </div>
          );
        }}
      />
    </PieChart>
  );
}
