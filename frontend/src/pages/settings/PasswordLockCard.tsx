// The app-lock password: the switch, and one dialog to set, verify (to turn the lock off) or change
// it. Only verifiers made by hashLockPassword are stored; a plain digest still on file is accepted
// and replaced by the salted form when the lock is turned off with it.
import { CircleAlert } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getSettings } from '../../api/commandApi';
import { buttonClass, Field, fieldClass, ModalDialog, outlineButtonClass } from '../../components/assets/ModalDialog';
import { hashLockPassword, isPlainDigest, verifyLockPassword } from '../../lib/lockPassword';
import { mergeClasses } from '../../lib/mergeClasses';
import { updateSettings } from './settingsRecord';
import { LockShield, SettingRow, SettingsCard, Toggle } from './SettingsParts';

type Mode = 'none' | 'set' | 'verify' | 'change';

const EMPTY_FIELDS = { current: '', next: '', confirm: '' };

export function PasswordLockCard() {
  const { t } = useTranslation();
  const [enabled, setEnabled] = useState(false);
  const [stored, setStored] = useState(false);
  const [saving, setSaving] = useState(false);
  const [mode, setMode] = useState<Mode>('none');
  const [fields, setFields] = useState(EMPTY_FIELDS);
  const [error, setError] = useState('');

  useEffect(() => {
    getSettings().then(
      (settings) => {
        setEnabled(settings.app_lock_enabled === true);
        setStored(Boolean(settings.app_lock_password));
      },
      (failure) => console.error('Failed to load settings:', failure),
    );
  }, []);

  const closeDialog = () => {
    setMode('none');
    setFields(EMPTY_FIELDS);
    setError('');
  };

  const save = async (lockEnabled: boolean, verifier: string | null) => {
    setSaving(true);
    try {
      const saved = await updateSettings((current) => ({
        app_lock_enabled: lockEnabled,
        app_lock_password: verifier ?? current.app_lock_password,
      }));
      setEnabled(lockEnabled);
      setStored(Boolean(verifier) || Boolean(saved.app_lock_password));
      closeDialog();
    } catch (failure) {
      console.error('Failed to change password settings:', failure);
      setError(t('settings.security.password.errorSave'));
    } finally {
      setSaving(false);
    }
  };

  const toggle = (on: boolean) => {
    if (!on) setMode('verify');
    else if (stored) void save(true, null);
    else setMode('set');
  };

  const confirm = async () => {
    setError('');
    try {
      const { app_lock_password: verifier } = await getSettings();
      const { current, next, confirm: repeated } = fields;
      if (mode === 'set') {
        if (next === '' || next !== repeated) return setError(t('settings.security.password.errorMismatch'));
        return await save(true, await hashLockPassword(next));
      }
      if (mode === 'verify') {
        if (current === '') return;
        if (!(await verifyLockPassword(current, verifier)))
          return setError(t('settings.security.password.errorIncorrect'));
        return await save(false, isPlainDigest(verifier) ? await hashLockPassword(current) : null);
      }
      if (current === '' || next === '' || repeated === '' || next !== repeated) {
        return setError(t('settings.security.password.errorMismatchOrEmpty'));
      }
      if (!(await verifyLockPassword(current, verifier))) {
        return setError(t('settings.security.password.errorIncorrect', 'Incorrect current password.'));
      }
      await save(true, await hashLockPassword(next));
    } catch (failure) {
      console.error('Password change failed:', failure);
      setError(t('settings.security.password.errorGeneral'));
    }
  };

  const field = (name: keyof typeof EMPTY_FIELDS, label: string, autoFocus: boolean) => (
    <Field label={label} htmlFor={`password-${name}`}>
      <input
        id={`password-${name}`}
        type="password"
        autoFocus={autoFocus}
        value={fields[name]}
        onChange={(event) => setFields((old) => ({ ...old, [name]: event.target.value }))}
        className={fieldClass}
      />
    </Field>
  );

  const titles: Record<Exclude<Mode, 'none'>, [string, string]> = {
    set: [t('settings.security.password.dialog.setTitle'), t('settings.security.password.dialog.setDesc')],
    verify: [t('settings.security.password.dialog.verifyTitle'), t('settings.security.password.dialog.verifyDesc')],
    change: [t('settings.security.password.dialog.changeTitle'), t('settings.security.password.dialog.changeDesc')],
  };
  const [dialogTitle, dialogDescription] = mode === 'none' ? ['', ''] : titles[mode];

  return (
    <SettingsCard
      testId="password-lock-card"
      title={t('settings.security.password.title')}
      description={t('settings.security.password.description')}
      footer={
        enabled && (
          <button
            type="button"
            className={mergeClasses(outlineButtonClass, 'px-3 py-1.5 text-xs')}
            disabled={saving}
            onClick={() => setMode('change')}
          >
            {t('settings.security.password.changeButton')}
          </button>
        )
      }
    >
      <SettingRow
        icon={<LockShield on={enabled} tint="bg-success/15 text-success" />}
        title={t('settings.security.password.appLockTitle')}
        description={t(enabled ? 'settings.security.password.activeDesc' : 'settings.security.password.inactiveDesc')}
      >
        <Toggle
          id="app-lock-switch"
          label={t('settings.security.password.appLockTitle')}
          checked={enabled}
          disabled={saving}
          onChange={toggle}
        />
      </SettingRow>
      <ModalDialog open={mode !== 'none'} onClose={closeDialog} title={dialogTitle} description={dialogDescription}>
        <form
          className="space-y-3"
          onSubmit={(event) => {
            event.preventDefault();
            void confirm();
          }}
        >
          {error && (
            <div
              data-testid="password-dialog-error"
              className="bg-destructive/10 text-destructive flex items-center gap-2 rounded-lg px-3 py-2 text-sm"
            >
              <CircleAlert className="size-4 shrink-0" />
              {error}
            </div>
          )}
          {mode !== 'set' && field('current', t('settings.security.password.dialog.currentLabel'), true)}
          {mode !== 'verify' && field('next', t('settings.security.password.dialog.newLabel'), mode === 'set')}
          {mode !== 'verify' && field('confirm', t('settings.security.password.dialog.confirmLabel'), false)}
          <div className="flex justify-end gap-2 pt-2">
            <button type="button" className={outlineButtonClass} disabled={saving} onClick={closeDialog}>
              {t('common.cancel')}
            </button>
            <button type="submit" className={buttonClass} disabled={saving}>
              {t('common.confirm')}
            </button>
          </div>
        </form>
      </ModalDialog>
    </SettingsCard>
  );
}
