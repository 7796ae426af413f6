// Adds an institution or edits one (its name and type; everything else, icon included, is sent back as it was).
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { InstitutionType } from '../../api/types';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { INSTITUTION_TYPES, institutionTypeOf } from './choices';
import { NameField, SelectField, SubmitButton } from './DialogFields';
import { ModalDialog } from './ModalDialog';
import { useAssetActions } from './useAssetActions';
import { useBusy } from './useBusy';

export function InstitutionDialog() {
  const { t } = useTranslation();
  const adding = assetDialogStore((state) => state.addInstitutionOpen);
  const editing = assetDialogStore((state) => state.editInstitution);
  const close = assetDialogStore((state) => state.closeStep);
  const openAddCategory = assetDialogStore((state) => state.openAddCategory);
  const actions = useAssetActions();
  const { busy, run } = useBusy();
  const [name, setName] = useState('');
  const [type, setType] = useState<InstitutionType>('bank');
  const open = adding || editing !== null;

  useEffect(() => {
    setName(editing?.name ?? '');
    setType(editing?.institution_type ?? 'bank');
  }, [adding, editing]);

  const submit = () =>
    run(async () => {
      const trimmed = name.trim();
      if (editing) {
        if (await actions.saveInstitution({ ...editing, name: trimmed, institution_type: type })) close();
        return;
      }
      const made = await actions.createInstitution(trimmed, type);
      if (made === null) return;
      // Made on the way to a new asset: its first category is the next step.
      const towardsAsset = assetDialogStore.getState().assetForm !== null;
      close();
      if (towardsAsset) openAddCategory(made);
    });

  return (
    <ModalDialog
      open={open}
      onClose={close}
      title={editing ? t('assets.institution.editTitle') : t('assets.institution.createTitle')}
    >
      <div className="flex flex-col gap-4">
        <NameField
          id="inst-name"
          testId="inst-name-input"
          placeholder={t('assets.institution.placeholder')}
          value={name}
          onChange={setName}
        />
        <SelectField
          id="inst-type"
          testId="inst-type-select"
          label={t('common.type')}
          value={type}
          onChange={(value) => setType(institutionTypeOf(value))}
        >
          {INSTITUTION_TYPES.map((value) => (
            <option key={value} value={value}>
              {t(`assets.institutionType.${value}`)}
            </option>
          ))}
        </SelectField>
        <SubmitButton testId="inst-submit" busy={busy} incomplete={name.trim() === ''} onSubmit={submit}>
          {editing ? t('common.saveChanges') : t('assets.institution.createButton')}
        </SubmitButton>
      </div>
    </ModalDialog>
  );
}
