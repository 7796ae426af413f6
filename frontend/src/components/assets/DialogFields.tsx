// The form parts the asset dialogs share: the name field, a choice with its prompt, the submit button.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { buttonClass, Field, fieldClass } from './ModalDialog';

// Focused when the dialog opens.
export function NameField({ id, testId, placeholder, value, onChange }: {
  id: string;
  testId: string;
  placeholder: string;
  value: string;
  onChange(value: string): void;
}) {
  const { t } = useTranslation();
  return (
    <Field label={t('common.name')} htmlFor={id}>
      <input
        id={id}
        data-testid={testId}
        autoFocus
        className={fieldClass}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </Field>
  );
}

// A select whose empty value is its label, offered as a prompt that cannot be chosen again.
export function ChoiceField({ id, testId, label, value, disabled, onChange, children }: {
  id: string;
  testId: string;
  label: string;
  value: string;
  disabled?: boolean;
  onChange(value: string): void;
  children: ReactNode;
}) {
  return (
    <Field label={label} htmlFor={id}>
      <select id={id} data-testid={testId} className={fieldClass} value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
        <option value="" disabled>
          {label}
        </option>
        {children}
      </select>
    </Field>
  );
}

// Disabled while the dialog's action runs (a double press starts it once) and while the form is incomplete.
export function SubmitButton({ testId, busy, incomplete, onSubmit, children }: {
  testId: string;
  busy: boolean;
  incomplete: boolean;
  onSubmit(): Promise<unknown>;
  children: ReactNode;
}) {
  return (
    <button type="button" data-testid={testId} className={buttonClass} disabled={busy || incomplete} onClick={() => void onSubmit()}>
      {children}
    </button>
  );
}
