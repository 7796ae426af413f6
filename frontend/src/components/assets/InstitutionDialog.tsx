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
  const closeAll = assetDialogStore((state) => state.closeAll);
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
      const ok = editing
        ? await actions.saveInstitution({ ...editing, name: trimmed, institution_type: type })
        : (await actions.createInstitution(trimmed, type)) !== null;
      if (ok) closeAll();
    });

  return (
    <ModalDialog
      open={open}
      onClose={closeAll}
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
