// Adds an asset to a category, or edits an asset's name, currency and properties.
import { useEffect, useEffectEvent, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import type { AssetLiquidity, AssetNature, AssetRisk } from '../../api/types';
import { dialogCurrencies } from '../../pages/assets/display';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { currencyStore } from '../../stores/currencyStore';
import { LIQUIDITY_CHOICES, NATURE_CHOICES, RISK_CHOICES } from './choices';
import { NameField, SelectField, SubmitButton } from './DialogFields';
import { ModalDialog } from './ModalDialog';
import { useAssetActions } from './useAssetActions';
import { useBusy } from './useBusy';

function ChoiceSelect<T extends string>(props: {
  id: string;
  label: string;
  value: T;
  choices: readonly [T, string][];
  onChange: (value: T) => void;
}) {
  const { t } = useTranslation();
  return (
    <SelectField id={props.id} label={props.label} value={props.value} onChange={(value) => props.onChange(value as T)}>
      {props.choices.map(([value, key]) => (
        <option key={value} value={value}>
          {t(key)}
        </option>
      ))}
    </SelectField>
  );
}

export function AssetDialog() {
  const { t, i18n } = useTranslation();
  const form = assetDialogStore((state) => state.assetForm);
  const editing = assetDialogStore((state) => state.editAsset);
  const closeAll = assetDialogStore((state) => state.closeAll);
  const baseCurrency = currencyStore((state) => state.baseCurrency);
  const { data: overview } = usePortfolioOverview();
  const actions = useAssetActions();
  const { busy, run } = useBusy();
  const [name, setName] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [currency, setCurrency] = useState('USD');
  const [nature, setNature] = useState<AssetNature>('asset');
  const [liquidity, setLiquidity] = useState<AssetLiquidity>('very_high');
  const [risk, setRisk] = useState<AssetRisk>('low');

  // Filled when the dialog opens, from the language and portfolio of that moment; not read again while it
  // stays open.
  const fill = useEffectEvent(() => {
    if (editing) {
      setName(editing.name);
      setCurrency(editing.currency);
      setNature(editing.nature);
      setLiquidity(editing.liquidity);
      setRisk(editing.risk);
      setCategoryId(editing.catId);
    } else if (form) {
      setName('');
      setCurrency(i18n.language.startsWith('en') ? 'USD' : 'CNY');
      setNature('asset');
      setLiquidity('very_high');
      setRisk('low');
      setCategoryId(form.categoryId ?? overview?.categories[0]?.id ?? '');
    }
  });
  useEffect(() => fill(), [form, editing]);

  const submit = () =>
    run(async () => {
      const trimmed = name.trim();
      const ok = editing
        ? await actions.patchAsset(editing.id, { name: trimmed, currency, nature, liquidity, risk })
        : (await actions.createAsset({ categoryId, name: trimmed, currency, nature, liquidity, risk })) !== null;
      if (ok) closeAll();
    });

  const currencies = dialogCurrencies(baseCurrency, editing?.currency);
  const incomplete = name.trim() === '' || (!editing && categoryId === '');
  return (
    <ModalDialog
      open={form !== null || editing !== null}
      onClose={closeAll}
      title={editing ? t('assets.asset.editTitle') : t('assets.asset.createTitle')}
    >
      <div className="flex flex-col gap-4">
        <NameField
          id="asset-name"
          testId="asset-name-input"
          placeholder={t('assets.asset.placeholder')}
          value={name}
          onChange={setName}
        />
        {!editing && (
          <SelectField
            prompted
            id="asset-category"
            testId="asset-category-select"
            label={t('assets.asset.selectCategory')}
            value={categoryId}
            onChange={setCategoryId}
          >
            {overview?.institutions.map((institution) => (
              <optgroup key={institution.id} label={institution.name}>
                {overview.categories
                  .filter((category) => category.institutionId === institution.id)
                  .map((category) => (
                    <option key={category.id} value={category.id}>
                      {category.name}
                    </option>
                  ))}
              </optgroup>
            ))}
          </SelectField>
        )}
        <SelectField
          id="asset-currency"
          testId="asset-currency-select"
          label={t('assets.form.currency')}
          value={currency}
          onChange={setCurrency}
        >
          {currencies.map((code) => (
            <option key={code} value={code}>
              {code}
            </option>
          ))}
        </SelectField>
        <div className="border-t pt-3">
          <p className="text-muted-foreground mb-2 text-xs font-medium tracking-wide uppercase">
            {t('assets.form.assetProperties')}
          </p>
          <div className="grid grid-cols-3 gap-2">
            <ChoiceSelect<AssetNature>
              id="asset-nature"
              label={t('assets.form.nature')}
              value={nature}
              choices={NATURE_CHOICES}
              onChange={setNature}
            />
            <ChoiceSelect<AssetLiquidity>
              id="asset-liquidity"
              label={t('assets.form.liquidity')}
              value={liquidity}
              choices={LIQUIDITY_CHOICES}
              onChange={setLiquidity}
            />
            <ChoiceSelect<AssetRisk>
              id="asset-risk"
              label={t('assets.form.risk')}
              value={risk}
              choices={RISK_CHOICES}
              onChange={setRisk}
            />
          </div>
        </div>
        <SubmitButton testId="asset-submit" busy={busy} incomplete={incomplete} onSubmit={submit}>
          {editing ? t('common.saveChanges') : t('assets.asset.createButton')}
        </SubmitButton>
      </div>
    </ModalDialog>
  );
}
