// Moves a category to another institution, or the selected assets to another category.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { SelectField, SubmitButton } from './DialogFields';
import { ModalDialog } from './ModalDialog';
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
        <SelectField
          prompted
          id="move-cat-inst"
          testId="move-cat-inst"
          label={t('assets.category.selectInstitution')}
          value={target}
          onChange={setTarget}
        >
          {overview?.institutions
            .filter((institution) => institution.id !== category?.institutionId)
            .map((institution) => (
              <option key={institution.id} value={institution.id}>
                {institution.name}
              </option>
            ))}
        </SelectField>
        <SubmitButton testId="move-cat-submit" busy={busy} incomplete={target === ''} onSubmit={submit}>
          {t('assets.category.moveButton')}
        </SubmitButton>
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
        <SelectField
          prompted
          id="move-assets-inst"
          testId="move-assets-inst"
          label={t('assets.category.selectInstitution')}
          value={institutionId}
          onChange={(value) => {
            setInstitutionId(value);
            setCategoryId('');
          }}
        >
          {overview?.institutions.map((institution) => (
            <option key={institution.id} value={institution.id}>
              {institution.name}
            </option>
          ))}
        </SelectField>
        <SelectField
          prompted
          id="move-assets-cat"
          testId="move-assets-cat"
          label={t('assets.asset.selectCategory')}
          value={categoryId}
          disabled={institutionId === ''}
          onChange={setCategoryId}
        >
          {overview?.categories
            .filter((category) => category.institutionId === institutionId)
            .map((category) => (
              <option key={category.id} value={category.id}>
                {category.name}
              </option>
            ))}
        </SelectField>
        <SubmitButton testId="move-assets-submit" busy={busy} incomplete={categoryId === ''} onSubmit={submit}>
          {t('assets.batch.moveButton')}
        </SubmitButton>
      </div>
    </ModalDialog>
  );
}
