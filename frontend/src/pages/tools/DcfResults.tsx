// The calculator's right column: headline value, four figures, the projection and the grid.
import { useTranslation } from 'react-i18next';

import { itemAt } from '../../lib/listItems';
import type { DcfResult, GrowthMode } from './dcf';

const card = 'bg-card rounded-2xl border p-5';

function formatter(locale: string, decimals: number) {
  const format = new Intl.NumberFormat(locale, { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
  return (value: number) => format.format(value);
}

interface TableRow {
  head: string;
  cells: string[];
  highlight?: boolean;
}

// A titled table of figures: a corner cell, column heads, and rows each led by its own head.
function FigureTable(props: { title: string; testId: string; corner: string; heads: string[]; rows: TableRow[] }) {
  return (
    <div className={card}>
      <h3 className="mb-3 font-semibold">{props.title}</h3>
      <div className="overflow-x-auto">
        <table data-testid={props.testId} className="w-full text-right text-sm tabular-nums">
          <thead>
            <tr className="text-muted-foreground border-b">
              <th className="py-2 text-left font-medium">{props.corner}</th>
              {props.heads.map((head) => (
                <th key={head} className="py-2 font-medium">
                  {head}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {props.rows.map((row, index) => (
              <tr
                key={index}
                className={row.highlight ? 'bg-primary/5 text-primary font-semibold' : 'border-b last:border-0'}
              >
                <th className="py-2 text-left font-medium">{row.head}</th>
                {row.cells.map((cell, column) => (
                  <td key={column} className="py-2">
                    {cell}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

interface DcfResultsProps {
  result: DcfResult;
  mode: GrowthMode;
  currencySymbol: string;
}

export function DcfResults({ result, mode, currencySymbol }: DcfResultsProps) {
  const { t, i18n } = useTranslation();
  const whole = formatter(i18n.language, 0);
  const one = formatter(i18n.language, 1);
  const two = formatter(i18n.language, 2);
  const percent = (fraction: number) => `${one(fraction * 100)}%`;
  const figures = [
    { key: 'wacc', label: t('tools.dcf.wacc'), value: percent(result.wacc) },
    { key: 'ke', label: t('tools.dcf.ke'), value: percent(result.ke) },
    { key: 'ev', label: t('tools.dcf.ev'), value: `${whole(result.ev)} M` },
    { key: 'equity', label: t('tools.dcf.equity'), value: `${whole(result.equity)} M` },
  ];
  const projection: TableRow[] = [
    { head: t('tools.dcf.growthRateLabel'), cells: result.projection.map((row) => `${one(row.growthPct)}%`) },
    { head: t('tools.dcf.ebitLabel'), cells: result.projection.map((row) => whole(row.ebit)) },
    { head: t('tools.dcf.fcffLabel'), cells: result.projection.map((row) => one(row.fcff)) },
    { head: t('tools.dcf.pvLabel'), cells: result.projection.map((row) => one(row.pv)), highlight: true },
  ];
  const sensitivity: TableRow[] = result.grid.cells.map((cells, row) => ({
    head: percent(itemAt(result.grid.waccs, row)),
    cells: cells.map(two),
    highlight: row === 2,
  }));

  return (
    <div className="min-w-0 flex-1 space-y-4">
      <div className={`${card} text-center`}>
        <p className="text-muted-foreground text-sm">{t('tools.dcf.intrinsicValue')}</p>
        <p data-testid="dcf-value-per-share" className="mt-1 text-4xl font-bold tabular-nums">
          {currencySymbol} {two(result.valuePerShare)}
        </p>
        <p data-testid="dcf-summary" className="text-muted-foreground mt-2 text-sm">
          {t('tools.dcf.summary', {
            mode: mode === 'fade' ? t('tools.dcf.modeFadeLabel') : t('tools.dcf.modeCagrLabel'),
            tvbz: one(result.terminalSharePct),
          })}
        </p>
      </div>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        {figures.map((figure) => (
          <div key={figure.key} data-testid={`dcf-${figure.key}`} className={card}>
            <p className="text-muted-foreground text-xs">{figure.label}</p>
            <p className="mt-1 text-lg font-semibold tabular-nums">{figure.value}</p>
          </div>
        ))}
      </div>
      <FigureTable
        title={t('tools.dcf.projection')}
        testId="dcf-projection"
        corner="(M)"
        heads={result.projection.map((row) => `Year ${row.year}`)}
        rows={projection}
      />
      <FigureTable
        title={t('tools.dcf.sensitivity')}
        testId="dcf-sensitivity"
        corner={'WACC \\ g'}
        heads={result.grid.growths.map(percent)}
        rows={sensitivity}
      />
    </div>
  );
}
