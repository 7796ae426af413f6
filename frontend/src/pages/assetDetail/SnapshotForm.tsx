// Records a valuation (or corrects one): any two of quantity, unit price and market value give the
// third; typed sums are previewed; a large jump against the latest valuation is flagged; closing a
// position to zero asks for the proceeds first. The latest stored valuation is read again at every
// save, so a position opened and closed in one visit still asks. Privacy mode masks every amount.
import { Calculator } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { isLiability } from '../../api/assetValue';
import { getExchangeRate, getLatestSnapshot, upsertSnapshot } from '../../api/commandApi';
import { pageLog } from '../../api/pageLog';
import type { Asset, AssetSnapshot, UpsertSnapshotInput } from '../../api/types';
import { buttonClass, fieldClass, outlineButtonClass } from '../../components/assets/ModalDialog';
import { LiquidationDialog } from '../../components/assets/LiquidationDialog';
import { todayLocal } from '../../lib/dates';
import { evaluateArithmetic, numberText } from '../../lib/evaluateArithmetic';
import { amountDigits, signedMoney } from '../../lib/formatDisplayNumber';
import { mergeClasses } from '../../lib/mergeClasses';
import { refusalText } from '../../lib/refusalText';
import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { MASK, MASKED_FIELD } from '../assets/display';
import {
  deriveTexts,
  derivedField,
  type EditedPair,
  type FieldTexts,
  findAnomaly,
  INITIAL_PAIR,
  nextPair,
  showsPreview,
  type ValueField,
} from './snapshotFormRules';

interface SnapshotFormProps {
  asset: Asset;
  onSuccess: () => void;
  onCancel?: () => void;
  showHeading?: boolean;
  initialSnapshot?: AssetSnapshot;
}

const EMPTY_TEXTS: FieldTexts = { quantity: '', unitPrice: '1', marketValue: '' };
const VALUE_FIELDS: ValueField[] = ['quantity', 'unitPrice', 'marketValue'];
type TypedField = ValueField | 'note' | 'rate';

// The proposed texts in the fields not typed in.
function takeOver(texts: FieldTexts, proposed: FieldTexts, typed: ReadonlySet<TypedField>): FieldTexts {
  return Object.fromEntries(
    VALUE_FIELDS.map((field) => [field, typed.has(field) ? texts[field] : proposed[field]]),
  ) as FieldTexts;
}

// After a save the form starts over, but a field changed while the save ran keeps its text.
function afterSave(form: { texts: FieldTexts; pair: EditedPair }, sent: FieldTexts) {
  const kept = VALUE_FIELDS.filter((field) => form.texts[field] !== sent[field]);
  if (kept.length === 0) return { texts: EMPTY_TEXTS, pair: INITIAL_PAIR };
  const texts = Object.fromEntries(
    VALUE_FIELDS.map((field) => [field, kept.includes(field) ? form.texts[field] : EMPTY_TEXTS[field]]),
  ) as FieldTexts;
  return { texts, pair: form.pair };
}

// `money`: the field holds an amount, drawn masked in privacy mode (quantities stay visible).
const FIELD_LAYOUT: { field: ValueField; id: string; labelKey: string; placeholder: string; money: boolean }[] = [
  { field: 'quantity', id: 'snapshot-quantity', labelKey: 'snapshots.quantity', placeholder: '0', money: false },
  { field: 'unitPrice', id: 'snapshot-unit-price', labelKey: 'snapshots.unitPrice', placeholder: '1.00', money: true },
  {
    field: 'marketValue',
    id: 'snapshot-market-value',
    labelKey: 'snapshots.marketValue',
    placeholder: '0',
    money: true,
  },
];

const amountText = (value: number, privacy: boolean) => (privacy ? MASK : value.toLocaleString());

export function SnapshotForm({ asset, onSuccess, onCancel, showHeading = true, initialSnapshot }: SnapshotFormProps) {
  const { t, i18n } = useTranslation();
  const baseCurrency = currencyStore((state) => state.baseCurrency);
  const privacy = privacyStore((state) => state.privacyMode);
  const editing = initialSnapshot !== undefined;
  const currency = initialSnapshot?.currency ?? asset.currency;
  const [date, setDate] = useState(() => initialSnapshot?.snapshot_date ?? todayLocal());
  const [form, setForm] = useState<{ texts: FieldTexts; pair: EditedPair }>(() => ({
    texts: initialSnapshot
      ? {
          quantity: initialSnapshot.quantity,
          unitPrice: initialSnapshot.unit_price,
          marketValue: initialSnapshot.amount,
        }
      : EMPTY_TEXTS,
    pair: INITIAL_PAIR,
  }));
  const { texts, pair } = form;
  const [rate, setRate] = useState(initialSnapshot?.exchange_rate ?? '1.0');
  const [note, setNote] = useState(initialSnapshot?.note ?? '');
  const [latest, setLatest] = useState<AssetSnapshot | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [fetchingRate, setFetchingRate] = useState(false);
  // the quantity the position held before this close; set while the proceeds are asked for
  const [closing, setClosing] = useState<number | null>(null);

  // What the person has typed in since the form opened: the latest valuation, which may answer
  // after the first keys, fills only the other fields.
  const typedIn = useRef(new Set<TypedField>());

  useEffect(() => {
    let fresh = true;
    getLatestSnapshot(asset.id).then(
      (found) => {
        if (!fresh) return;
        setLatest(found);
        if (!found || editing) return;
        const proposed: FieldTexts = {
          quantity: found.quantity,
          unitPrice: found.unit_price || '1',
          marketValue: found.amount,
        };
        const fields = typedIn.current;
        setForm((current) => ({
          ...current,
          texts: deriveTexts(takeOver(current.texts, proposed, fields), current.pair),
        }));
        if (found.note && !fields.has('note')) setNote(found.note);
        if (found.exchange_rate && !fields.has('rate')) setRate(found.exchange_rate);
      },
      (error: unknown) => console.error('Failed to fetch latest snapshot:', error),
    );
    return () => {
      fresh = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [asset.id, initialSnapshot]);

  const quantity = evaluateArithmetic(texts.quantity);
  const unitPrice = evaluateArithmetic(texts.unitPrice);
  const product = quantity !== null && unitPrice !== null ? quantity * unitPrice : null;

  useEffect(() => {
    const anomaly = findAnomaly(product, latest?.amount);
    setMessage(
      anomaly
        ? t('snapshots.anomalyWarning', {
            change: anomaly.change.toFixed(1),
            prev: amountText(anomaly.previous, privacy),
            curr: amountText(anomaly.current, privacy),
          })
        : null,
    );
  }, [product, latest, t, privacy]);

  const edit = (field: ValueField, text: string) => {
    typedIn.current.add(field);
    setForm((current) => {
      const movedPair = nextPair(current.pair, field);
      return { pair: movedPair, texts: deriveTexts({ ...current.texts, [field]: text }, movedPair) };
    });
  };
  const derived = derivedField(pair);
  const showsRate = baseCurrency !== null && baseCurrency !== currency;

  // The latest stored valuation as it is now; the one held when the read fails.
  const readLatest = async (): Promise<AssetSnapshot | null> => {
    try {
      const found = await getLatestSnapshot(asset.id);
      setLatest(found);
      return found;
    } catch (error) {
      console.error('Failed to fetch latest snapshot:', error);
      return latest;
    }
  };

  const save = async (savedQuantity: number, savedPrice: number): Promise<boolean> => {
    setSaving(true);
    setMessage(null);
    const input: UpsertSnapshotInput = {
      asset_id: asset.id,
      snapshot_date: date,
      quantity: numberText(savedQuantity),
      unit_price: numberText(savedPrice),
      currency,
      exchange_rate: rate,
    };
    if (note !== '') input.note = note;
    const sentTexts = texts;
    try {
      await upsertSnapshot(input);
      void readLatest();
      onSuccess();
      // What was typed while the save ran stays for the next valuation.
      if (!editing) {
        setForm((current) => afterSave(current, sentTexts));
        setNote((current) => (current === note ? '' : current));
      }
      return true;
    } catch (error) {
      console.error('Failed to upsert snapshot:', error);
      setMessage(refusalText(error));
      throw error;
    } finally {
      setSaving(false);
    }
  };

  const pressSave = async () => {
    if (quantity === null || unitPrice === null) return;
    setSaving(true);
    const previous = await readLatest();
    const previousQuantity = previous ? Number.parseFloat(previous.quantity) : Number.NaN;
    if (quantity === 0 && previousQuantity > 0) {
      setSaving(false);
      setClosing(previousQuantity);
    } else {
      void save(quantity, unitPrice).catch(() => undefined);
    }
  };

  const fetchRate = async () => {
    if (!baseCurrency) return;
    setFetchingRate(true);
    try {
      const fetched = await getExchangeRate(currency, baseCurrency);
      if (fetched !== null && fetched !== undefined && String(fetched) !== '') {
        setRate(String(fetched));
        setMessage(null);
      }
    } catch (error) {
      void pageLog.error(`Failed to fetch rate ${currency}->${baseCurrency}`, error);
      setMessage(t('snapshots.rateFetchFailed'));
    } finally {
      setFetchingRate(false);
    }
  };

  const symbol = currencyStore.getState().getSymbolByCode(currency);
  const previousAmount = latest ? Number.parseFloat(latest.amount) : Number.NaN;
  return (
    <section data-testid="snapshot-form" className="bg-background-elevated flex flex-col gap-4 rounded-2xl border p-5">
      {showHeading && (
        <h2 className="text-headline">{editing ? t('snapshots.editRecord', '修改快照') : t('snapshots.recordNew')}</h2>
      )}
      <div className="grid grid-cols-2 gap-3">
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          {t('snapshots.date')}
          <input
            data-testid="snapshot-date"
            type="date"
            className={fieldClass}
            value={date}
            onChange={(e) => setDate(e.target.value)}
          />
        </label>
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          {t('snapshots.currency')}
          <input
            data-testid="snapshot-currency"
            readOnly
            className={mergeClasses(fieldClass, 'opacity-70')}
            value={currency}
          />
        </label>
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        {FIELD_LAYOUT.map(({ field, id, labelKey, placeholder, money }) => {
          const isDerived = field === derived;
          const value = showsPreview(texts[field]) ? evaluateArithmetic(texts[field]) : null;
          return (
            <div key={field} className="flex flex-col gap-1.5">
              <label htmlFor={id} className="text-sm font-medium">
                {t(labelKey)}
                {isDerived && <span className="text-primary ml-1">⟵</span>}
              </label>
              <div className="relative">
                <Calculator className="text-muted-foreground absolute top-1/2 left-2.5 size-3.5 -translate-y-1/2" />
                <input
                  id={id}
                  data-testid={id}
                  data-derived={isDerived}
                  inputMode="decimal"
                  placeholder={placeholder}
                  className={mergeClasses(
                    fieldClass,
                    'pl-8 font-mono',
                    isDerived && 'bg-primary/10 border-primary ring-primary/40 border ring-1',
                    money && privacy && MASKED_FIELD,
                  )}
                  value={texts[field]}
                  onChange={(e) => edit(field, e.target.value)}
                />
              </div>
              {value !== null && (
                <span data-testid={`${id}-preview`} className="text-muted-foreground font-mono text-xs">
                  = {money ? amountText(value, privacy) : value.toLocaleString()}
                </span>
              )}
            </div>
          );
        })}
      </div>
      {showsRate && (
        <div className="flex flex-col gap-1.5">
          <label htmlFor="snapshot-rate" className="text-sm font-medium">
            {t('snapshots.rate', 'Exchange Rate')} ({currency} → {baseCurrency})
          </label>
          <div className="flex gap-2">
            <input
              id="snapshot-rate"
              data-testid="snapshot-rate"
              className={mergeClasses(fieldClass, 'font-mono')}
              value={rate}
              onChange={(e) => {
                typedIn.current.add('rate');
                setRate(e.target.value);
              }}
            />
            <button
              type="button"
              data-testid="snapshot-fetch-rate"
              className={outlineButtonClass}
              disabled={fetchingRate}
              onClick={() => void fetchRate()}
            >
              {fetchingRate ? t('snapshots.syncing') : t('snapshots.syncNow', 'Get Rate')}
            </button>
          </div>
        </div>
      )}
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t('snapshots.note')}
        <input
          data-testid="snapshot-note"
          className={fieldClass}
          placeholder={t('snapshots.notePlaceholder')}
          value={note}
          onChange={(e) => {
            typedIn.current.add('note');
            setNote(e.target.value);
          }}
        />
      </label>
      {message && (
        <div
          data-testid="snapshot-message"
          role="status"
          className="rounded-lg bg-amber-500/10 px-3 py-2 text-sm text-amber-700 dark:text-amber-400"
        >
          ⚠️ {message}
        </div>
      )}
      {product !== null && product < 0 && !isLiability(asset) && (
        <div
          data-testid="snapshot-negative-warning"
          className="bg-destructive/10 text-destructive rounded-lg px-3 py-2 text-sm"
        >
          ⚠️ {t('snapshots.negativeWarning')}
        </div>
      )}
      {latest && (
        <div data-testid="snapshot-previous-value" className="text-muted-foreground flex justify-between text-xs">
          <span>
            {t('snapshots.previousValue')}:{' '}
            {signedMoney(
              previousAmount,
              symbol,
              amountDigits(Math.abs(previousAmount), currency, i18n.language),
              privacy,
            )}
          </span>
          <span className="font-mono">{latest.snapshot_date}</span>
        </div>
      )}
      <div className="flex gap-2">
        {onCancel && (
          <button type="button" className={mergeClasses(outlineButtonClass, 'flex-1')} onClick={onCancel}>
            {t('common.cancel', '取消')}
          </button>
        )}
        <button
          type="button"
          data-testid="snapshot-save"
          className={mergeClasses(buttonClass, 'flex-1 aria-disabled:opacity-50')}
          // marked rather than disabled while saving, so that it keeps the keyboard's focus
          disabled={quantity === null}
          aria-disabled={saving || undefined}
          onClick={() => {
            if (!saving) void pressSave();
          }}
        >
          {saving ? t('snapshots.saving') : t('snapshots.save')}
        </button>
      </div>
      <LiquidationDialog
        isOpen={closing !== null}
        onClose={() => setClosing(null)}
        currency={currency}
        onSubmit={async (amount) => {
          await save(0, amount / closing!);
          setClosing(null);
        }}
      />
    </section>
  );
}
