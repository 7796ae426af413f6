// Moves a category to another institution, or the selected assets to another category.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { buttonClass, Field, fieldClass, ModalDialog } from './ModalDialog';
import { useAssetActions } from './useAssetActions';
import { useBusy } from './useBusy';

export function MoveCategoryDialog() {
  const { t } = useTranslation();
  const category = assetDialogStore((state) => state.moveCategory);
  const closeAll = assetDialogStore((state) => state.closeAll);
  const { data: overview } = usePortfolioOverview();
  const actions = useAssetActions();
  const { busy, run } = useBusy();
  const [target, setTarget] = useState('');

  useEffect(() => setTarget(''), [category]);

  const submit = () =>
    run(async () => {
      if (category && (await actions.moveCategory(category.id, target))) closeAll();
    });

  return (
    <ModalDialog
      open={category !== null}
      onClose={closeAll}
      title={t('assets.category.moveTitle')}
      description={t('assets.category.moveConfirm')}
    >
      <div className="flex flex-col gap-4">
        <Field label={t('assets.category.selectInstitution')} htmlFor="move-cat-inst">
          <select
            id="move-cat-inst"
            data-testid="move-cat-inst"
            className={fieldClass}
            value={target}
            onChange={(event) => setTarget(event.target.value)}
          >
            <option value="" disabled>
              {t('assets.category.selectInstitution')}
            </option>
            {overview?.institutions
              .filter((institution) => institution.id !== category?.institutionId)
              .map((institution) => (
                <option key={institution.id} value={institution.id}>
                  {institution.name}
                </option>
              ))}
          </select>
        </Field>
        <button
          type="button"
          data-testid="move-cat-submit"
          className={buttonClass}
          disabled={busy || target === ''}
          onClick={() => void submit()}
        >
          {t('assets.category.moveButton')}
        </button>
      </div>
    </ModalDialog>
  );
}

export function MoveAssetsDialog() {
  const { t } = useTranslation();
  const ids = assetDialogStore((state) => state.moveAssetIds);
  const closeAll = assetDialogStore((state) => state.closeAll);
  const { data: overview } = usePortfolioOverview();
  const actions = useAssetActions();
  const { busy, run } = useBusy();
  const [institutionId, setInstitutionId] = useState('');
  const [categoryId, setCategoryId] = useState('');

  useEffect(() => {
    setInstitutionId('');
    setCategoryId('');
  }, [ids]);

  const submit = () =>
    run(async () => {
      if (!ids) return;
      for (const id of ids) if (!(await actions.moveAsset(id, categoryId))) return;
      assetsViewStore.getState().clearSelection();
      closeAll();
    });

  return (
    <ModalDialog
      open={ids !== null}
      onClose={closeAll}
      title={t('assets.batch.moveTitle')}
      description={t('assets.batch.moveConfirm', { count: ids?.length ?? 0 })}
    >
      <div className="flex flex-col gap-4">
        <Field label={t('assets.category.selectInstitution')} htmlFor="move-assets-inst">
          <select
            id="move-assets-inst"
            data-testid="move-assets-inst"
            className={fieldClass}
            value={institutionId}
            onChange={(event) => {
              setInstitutionId(event.target.value);
              setCategoryId('');
            }}
          >
            <option value="" disabled>
              {t('assets.category.selectInstitution')}
            </option>
            {overview?.institutions.map((institution) => (
              <option key={institution.id} value={institution.id}>
                {institution.name}
              </option>
            ))}
          </select>
        </Field>
        <Field label={t('assets.asset.selectCategory')} htmlFor="move-assets-cat">
          <select
            id="move-assets-cat"
            data-testid="move-assets-cat"
            className={fieldClass}
            value={categoryId}
            disabled={institutionId === ''}
            onChange={(event) => setCategoryId(event.target.value)}
          >
            <option value="" disabled>
              {t('assets.asset.selectCategory')}
            </option>
            {overview?.categories
              .filter((category) => category.institutionId === institutionId)
              .map((category) => (
                <option key={category.id} value={category.id}>
                  {category.name}
                </option>
              ))}
          </select>
        </Field>
        <button
          type="button"
          data-testid="move-assets-submit"
          className={buttonClass}
          disabled={busy || categoryId === ''}
          onClick={() => void submit()}
        >
          {t('assets.batch.moveButton')}
        </button>
      </div>
    </ModalDialog>
  );
}

