// The discounted-cash-flow calculator: the inputs at the left, the valuation at the right. Nothing
// is stored; only the financials file takes values out and back in.
import { Download, Upload } from 'lucide-react';
import { type ChangeEvent, type ReactNode, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { HintTooltip } from '../../components/shell/HintTooltip';
import { saveTextFile } from '../../api/textFiles';
import { mergeClasses } from '../../lib/mergeClasses';
import { currencyStore } from '../../stores/currencyStore';
import { computeDcf, DEFAULT_DCF_INPUTS, type DcfInputs } from './dcf';
import { FieldLabel, LabelledNumber, NumberInput } from './DcfFields';
import { financialsDocument, financialsFileName, readFinancials } from './dcfFile';
import { DcfResults } from './DcfResults';

const card = 'bg-card rounded-2xl border p-5';
const JSON_FILTER = { name: 'JSON', extensions: ['json'] };

type NumberKey = { [K in keyof DcfInputs]: DcfInputs[K] extends number ? K : never }[keyof DcfInputs];

const FINANCIAL_FIELDS: { key: NumberKey; label: string; wide?: boolean }[] = [
  { key: 'baseEbit', label: 'ebit', wide: true },
  { key: 'taxRate', label: 'taxRate' },
  { key: 'baseDa', label: 'da' },
  { key: 'baseCapex', label: 'capex' },
  { key: 'baseNwc', label: 'nwc' },
  { key: 'cash', label: 'cash' },
  { key: 'debt', label: 'debt' },
  { key: 'shares', label: 'shares', wide: true },
];

const DISCOUNT_FIELDS: { key: NumberKey; label: string }[] = [
  { key: 'rf', label: 'rf' },
  { key: 'beta', label: 'beta' },
  { key: 'erp', label: 'erp' },
  { key: 'terminalG', label: 'terminalG' },
];

const UNITS: Partial<Record<NumberKey, string>> = {
  baseEbit: 'M',
  taxRate: '%',
  baseDa: 'M',
  baseCapex: 'M',
  baseNwc: 'M',
  cash: 'M',
  debt: 'M',
  shares: 'M',
  cagr: '%',
  rf: '%',
  erp: '%',
  terminalG: '%',
};

function IconButton({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <HintTooltip label={label}>
      <button type="button" aria-label={label} onClick={onClick} className="hover:bg-muted rounded-lg border p-2">
        {children}
      </button>
    </HintTooltip>
  );
}

export function DcfCalculator() {
  const { t } = useTranslation();
  const symbol = currencyStore((state) => state.getCurrencySymbol());
  const [inputs, setInputs] = useState<DcfInputs>(DEFAULT_DCF_INPUTS);
  const result = useMemo(() => computeDcf(inputs), [inputs]);
  const fileInput = useRef<HTMLInputElement>(null);

  const set = (key: NumberKey) => (value: number) => setInputs((current) => ({ ...current, [key]: value }));
  const numberField = ({ key, label }: { key: NumberKey; label: string }, className?: string) => (
    <LabelledNumber
      key={key}
      id={key}
      label={t(`tools.dcf.${label}`)}
      tooltip={t(`tools.dcf.${label}Tooltip`)}
      unit={UNITS[key]}
      value={inputs[key]}
      onChange={set(key)}
      className={className}
    />
  );

  const importFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const read = readFinancials(await file.text());
    if (!read.ok) {
      window.alert(t(read.reason === 'notJson' ? 'tools.dcf.importError' : 'tools.dcf.importInvalid'));
      return;
    }
    setInputs((current) => ({ ...current, ...read.values }));
  };
  const exportFile = () =>
    saveTextFile(financialsFileName(Date.now()), financialsDocument(inputs), JSON_FILTER).catch((error) =>
      console.error('DCF export failed:', error),
    );

  const modeButton = (mode: DcfInputs['growthMode'], label: string) => (
    <button
      type="button"
      aria-pressed={inputs.growthMode === mode}
      onClick={() => setInputs((current) => ({ ...current, growthMode: mode }))}
      className={mergeClasses(
        'flex-1 rounded-lg px-3 py-1.5 text-sm font-medium',
        inputs.growthMode === mode ? 'bg-background shadow-sm' : 'text-muted-foreground',
      )}
    >
      {label}
    </button>
  );

  return (
    <div data-testid="dcf-calculator" className="space-y-6">
      <header className="border-b pb-4 text-center">
        <h2 className="text-2xl font-semibold">{t('tools.dcf.headerTitle')}</h2>
        <p className="text-muted-foreground mt-1 text-sm">{t('tools.dcf.headerSubtitle')}</p>
      </header>
      <div className="flex flex-col gap-6 xl:flex-row">
        <div className="w-full space-y-4 xl:w-[400px] xl:shrink-0">
          <section className={card}>
            <div className="mb-4 flex items-start justify-between">
              <div>
                <span className="bg-primary/10 text-primary rounded-full px-2 py-0.5 text-xs font-medium">
                  {t('tools.dcf.financialData')}
                </span>
                <h3 className="mt-2 font-semibold">{t('tools.dcf.financialSub')}</h3>
              </div>
              <div className="flex gap-2">
                <IconButton label={t('tools.dcf.importJson')} onClick={() => fileInput.current?.click()}>
                  <Upload className="size-4" />
                </IconButton>
                <IconButton label={t('tools.dcf.exportJson')} onClick={() => void exportFile()}>
                  <Download className="size-4" />
                </IconButton>
                <input
                  ref={fileInput}
                  id="dcfImport"
                  type="file"
                  accept=".json"
                  hidden
                  onChange={(event) => void importFile(event)}
                />
              </div>
            </div>
            <div className="grid grid-cols-2 gap-3">
              {FINANCIAL_FIELDS.map((field) => numberField(field, field.wide ? 'col-span-2' : undefined))}
            </div>
          </section>
          <section className={card}>
            <span className="bg-primary/10 text-primary rounded-full px-2 py-0.5 text-xs font-medium">
              {t('tools.dcf.assumptions')}
            </span>
            <h3 className="mt-2 mb-4 font-semibold">{t('tools.dcf.assumptionsSub')}</h3>
            <div className="space-y-4">
              <div className="space-y-1.5">
                <FieldLabel label={t('tools.dcf.growthMode')} tooltip={t('tools.dcf.growthModeTooltip')} />
                <div className="bg-muted flex gap-1 rounded-xl p-1">
                  {modeButton('fade', t('tools.dcf.modeFade'))}
                  {modeButton('cagr', t('tools.dcf.modeCagr'))}
                </div>
              </div>
              {inputs.growthMode === 'fade' ? (
                <div className="space-y-1.5">
                  <FieldLabel label={t('tools.dcf.fadeGrowth')} tooltip={t('tools.dcf.fadeGrowthTooltip')} />
                  <div className="grid grid-cols-5 gap-2">
                    {inputs.fadeGrowth.map((rate, year) => (
                      <NumberInput
                        key={year}
                        label={`Y${year + 1}`}
                        value={rate}
                        onChange={(value) =>
                          setInputs((current) => ({
                            ...current,
                            fadeGrowth: current.fadeGrowth.map((old, i) => (i === year ? value : old)),
                          }))
                        }
                      />
                    ))}
                  </div>
                </div>
              ) : (
                numberField({ key: 'cagr', label: 'cagr' })
              )}
              <div className="grid grid-cols-2 gap-3">{DISCOUNT_FIELDS.map((field) => numberField(field))}</div>
              <label className="flex items-center justify-between gap-3 text-sm font-medium">
                {t('tools.dcf.midYear')}
                <input
                  id="midYear"
                  type="checkbox"
                  role="switch"
                  checked={inputs.midYear}
                  onChange={(event) => setInputs((current) => ({ ...current, midYear: event.target.checked }))}
                  className="accent-primary size-4"
                />
              </label>
            </div>
          </section>
        </div>
        <DcfResults result={result} mode={inputs.growthMode} currencySymbol={symbol} />
      </div>
    </div>
  );
}
