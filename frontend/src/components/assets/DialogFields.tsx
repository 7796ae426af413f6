// The form parts the asset dialogs share: the name field, labelled selects, the submit button.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { buttonClass, Field, fieldClass } from './ModalDialog';

// Focused when the dialog opens.
export function NameField({
  id,
  testId,
  placeholder,
  value,
  onChange,
}: {
  id: string;
  testId: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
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

// A labelled select; a prompted one starts empty, with its label as a choice that cannot be made again.
export function SelectField({
  id,
  testId,
  label,
  value,
  prompted,
  disabled,
  onChange,
  children,
}: {
  id: string;
  testId?: string;
  label: string;
  value: string;
  prompted?: boolean;
  disabled?: boolean;
  onChange: (value: string) => void;
  children: ReactNode;
}) {
  return (
    <Field label={label} htmlFor={id}>
      <select
        id={id}
        data-testid={testId}
        className={fieldClass}
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      >
        {prompted && (
          <option value="" disabled>
            {label}
          </option>
        )}
        {children}
      </select>
    </Field>
  );
}

// Disabled while the dialog's action runs (a double press starts it once) and while the form is incomplete.
export function SubmitButton({
  testId,
  busy,
  incomplete,
  describedBy,
  onSubmit,
  children,
}: {
  testId: string;
  busy: boolean;
  incomplete: boolean;
  // The element that says why the form is incomplete.
  describedBy?: string;
  onSubmit: () => Promise<unknown>;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      data-testid={testId}
      className={buttonClass}
      disabled={busy || incomplete}
      aria-describedby={describedBy}
      onClick={() => void onSubmit()}
    >
      {children}
    </button>
  );
}
