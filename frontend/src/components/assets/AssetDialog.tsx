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
import { ModalDialog, outlineButtonClass } from './ModalDialog';
import { useAssetActions } from './useAssetActions';
import { useBusy } from './useBusy';

const MISSING_CATEGORY = 'asset-category-missing-why';

// In place of the category list while there is no category: why the form cannot be sent, and the
// step that makes one (an institution first when there is none, then a category in it).
function MissingCategory({ institutions }: { institutions: { id: string; name: string }[] }) {
  const { t } = useTranslation();
  const openAddInstitution = assetDialogStore((state) => state.openAddInstitution);
  const openAddCategory = assetDialogStore((state) => state.openAddCategory);
  const [institutionId, setInstitutionId] = useState('');
  const chosen = institutionId || (institutions[0]?.id ?? '');
  const step =
    institutions.length === 0
      ? { testId: 'asset-add-institution', label: 'assets.institution.createTitle', open: openAddInstitution }
      : { testId: 'asset-add-category', label: 'assets.category.createTitle', open: () => openAddCategory(chosen) };
  return (
    <div data-testid="asset-category-missing" className="bg-muted/60 flex flex-col gap-3 rounded-lg p-3">
      <p id={MISSING_CATEGORY} className="text-sm">
        {t(institutions.length === 0 ? 'assets.asset.institutionNeeded' : 'assets.asset.categoryNeeded')}
      </p>
      {institutions.length > 1 && (
        <SelectField
          id="asset-new-category-institution"
          label={t('assets.asset.newCategoryInstitution')}
          value={chosen}
          onChange={setInstitutionId}
        >
          {institutions.map((institution) => (
            <option key={institution.id} value={institution.id}>
              {institution.name}
            </option>
          ))}
        </SelectField>
      )}
      <button type="button" data-testid={step.testId} className={outlineButtonClass} onClick={step.open}>
        {t(step.label)}
      </button>
    </div>
  );
}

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
        : (await actions.createAsset({
            categoryId: chosenCategory,
            name: trimmed,
            currency,
            nature,
            liquidity,
            risk,
          })) !== null;
      if (ok) closeAll();
    });

  const currencies = dialogCurrencies(baseCurrency, editing?.currency);
  // The first category when none was chosen: also the one just made from this form.
  const chosenCategory = categoryId || (overview?.categories[0]?.id ?? '');
  const noCategory = !editing && overview !== undefined && overview.categories.length === 0;
  const incomplete = name.trim() === '' || (!editing && chosenCategory === '');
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
        {noCategory && <MissingCategory institutions={overview.institutions} />}
        {!editing && !noCategory && (
          <SelectField
            prompted
            id="asset-category"
            testId="asset-category-select"
            label={t('assets.asset.selectCategory')}
            value={chosenCategory}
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
        <SubmitButton
          testId="asset-submit"
          busy={busy}
          incomplete={incomplete}
          describedBy={noCategory ? MISSING_CATEGORY : undefined}
          onSubmit={submit}
        >
          {editing ? t('common.saveChanges') : t('assets.asset.createButton')}
        </SubmitButton>
      </div>
    </ModalDialog>
  );
}
