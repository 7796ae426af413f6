// Every valuation of one asset, newest first, each with its value in the base currency and a delete.
import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { useAssetValuations, useInvalidateAsset } from '../../api/assetQueries';
import { deleteSnapshot } from '../../api/commandApi';
import type { AssetSnapshot } from '../../api/types';
import { amountDigits, decimalText, priceDigits, rateDigits } from '../../lib/formatDisplayNumber';
import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { MASK } from '../assets/display';

// The valuation's value in the base currency.
const baseValue = (snapshot: AssetSnapshot) =>
  Number.parseFloat(snapshot.amount) * Number.parseFloat(snapshot.exchange_rate);

export function SnapshotHistoryList({ assetId }: { assetId: string }) {
  const { t, i18n } = useTranslation();
  const locale = i18n.language;
  const privacy = privacyStore((state) => state.privacyMode);
  const baseCurrency = currencyStore((state) => state.baseCurrency);
  const rows = useAssetValuations(assetId);
  const invalidateAsset = useInvalidateAsset();

  const remove = async (snapshot: AssetSnapshot) => {
    if (!window.confirm(t('snapshots.deleteConfirm'))) return;
    try {
      await deleteSnapshot(snapshot.id);
      void invalidateAsset(assetId);
    } catch (error) {
      console.error('Failed to delete snapshot:', error);
      window.alert(t('snapshots.deleteFailed'));
    }
  };

  if (rows.length === 0) {
    return (
      <p data-testid="snapshot-history-empty" className="text-muted-foreground text-sm">
        {t('snapshots.noHistory')}
      </p>
    );
  }
  const masked = (text: string) => (privacy ? MASK : text);
  const money = (value: number, currency: string) =>
    masked(Number.isNaN(value) ? '-' : amountDigits(value, currency, locale));
  const headers = [
    'snapshots.date',
    'snapshots.quantity',
    'snapshots.unitPrice',
    'snapshots.marketValue',
    'snapshots.currency',
    'snapshots.rate',
  ].map((key) => t(key));
  return (
    <section data-testid="snapshot-history" className="bg-background-elevated rounded-2xl border p-5">
      <h2 className="text-headline mb-3">{t('snapshots.history')}</h2>
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead>
            <tr className="text-muted-foreground text-caption text-left uppercase">
              {headers.map((header) => (
                <th key={header} className="px-2 py-2 font-medium">
                  {header}
                </th>
              ))}
              <th className="px-2 py-2 font-medium">
                {t('snapshots.baseColumn', { currency: baseCurrency ?? 'CNY' })}
              </th>
              <th className="px-2 py-2 font-medium">{t('snapshots.note')}</th>
              <th className="px-2 py-2 text-right font-medium">{t('common.actions')}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.id} data-testid="snapshot-history-row" className="border-t font-mono">
                <td className="px-2 py-2">{row.snapshot_date}</td>
                <td className="px-2 py-2">{decimalText(row.quantity, (value) => value.toLocaleString(locale))}</td>
                <td className="px-2 py-2">
                  {masked(decimalText(row.unit_price, (value) => priceDigits(value, row.currency, locale)))}
                </td>
                <td className="px-2 py-2">{money(Number.parseFloat(row.amount), row.currency)}</td>
                <td className="px-2 py-2">{row.currency}</td>
                <td className="px-2 py-2">{decimalText(row.exchange_rate, (value) => rateDigits(value, locale))}</td>
                <td className="px-2 py-2">{money(baseValue(row), baseCurrency ?? 'CNY')}</td>
                <td className="px-2 py-2 font-sans">{row.note || '-'}</td>
                <td className="px-2 py-2 text-right">
                  <button
                    type="button"
                    title={t('common.delete')}
                    aria-label={t('common.delete')}
                    className="text-muted-foreground hover:text-destructive rounded p-1"
                    onClick={() => void remove(row)}
                  >
                    <Trash2 className="size-4" />
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
