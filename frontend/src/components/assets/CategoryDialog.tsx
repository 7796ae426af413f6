// Adds a category to an institution or renames one.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { assetDialogStore } from '../../stores/assetDialogStore';
import { NameField, SubmitButton } from './DialogFields';
import { ModalDialog } from './ModalDialog';
import { useAssetActions } from './useAssetActions';
import { useBusy } from './useBusy';

export function CategoryDialog() {
  const { t } = useTranslation();
  const institutionId = assetDialogStore((state) => state.addCategoryInstitutionId);
  const editing = assetDialogStore((state) => state.editCategory);
  const close = assetDialogStore((state) => state.closeStep);
  const actions = useAssetActions();
  const { busy, run } = useBusy();
  const [name, setName] = useState('');

  useEffect(() => setName(editing?.name ?? ''), [institutionId, editing]);

  const submit = () =>
    run(async () => {
      const trimmed = name.trim();
      const ok = editing
        ? await actions.saveCategory({
            id: editing.id,
            institution_id: editing.institutionId,
            name: trimmed,
            sort_order: editing.sortOrder,
          })
        : institutionId !== null && (await actions.createCategory(institutionId, trimmed)) !== null;
      if (ok) close();
    });

  return (
    <ModalDialog
      open={institutionId !== null || editing !== null}
      onClose={close}
      title={editing ? t('assets.category.editTitle') : t('assets.category.createTitle')}
    >
      <div className="flex flex-col gap-4">
        <NameField
          id="cat-name"
          testId="cat-name-input"
          placeholder={t('assets.category.placeholder')}
          value={name}
          onChange={setName}
        />
        <SubmitButton testId="cat-submit" busy={busy} incomplete={name.trim() === ''} onSubmit={submit}>
          {editing ? t('common.saveChanges') : t('assets.category.createButton')}
        </SubmitButton>
      </div>
    </ModalDialog>
  );
}
