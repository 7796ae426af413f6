// The one dialog that adds a life event or changes one. A refused save shows the command's text in
// an error toast and keeps the dialog open with what was typed.
import { type FormEvent, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';

import { useAddLifeEvent, useUpdateLifeEvent } from '../../api/timelineQueries';
import type { LifeEvent } from '../../api/types';
import { todayLocal } from '../../lib/dates';
import { refusalText } from '../../lib/refusalText';
import { buttonClass, Field, fieldClass, ModalDialog, outlineButtonClass } from '../assets/ModalDialog';

interface LifeEventDialogProps {
  isOpen: boolean;
  onClose: () => void;
  eventToEdit?: LifeEvent | null;
  initialDate?: string;
}

export function LifeEventDialog({ isOpen, onClose, eventToEdit, initialDate }: LifeEventDialogProps) {
  const { t } = useTranslation();
  const add = useAddLifeEvent();
  const update = useUpdateLifeEvent();
  const [date, setDate] = useState('');
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');

  useEffect(() => {
    setDate(eventToEdit ? eventToEdit.event_date : (initialDate ?? todayLocal()));
    setTitle(eventToEdit ? eventToEdit.title : '');
    setDescription(eventToEdit ? (eventToEdit.description ?? '') : '');
  }, [isOpen, eventToEdit, initialDate]);

  const saving = add.isPending || update.isPending;
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (date === '' || title === '') return;
    const params = { event_date: date, title, description };
    try {
      if (eventToEdit) await update.mutateAsync({ id: eventToEdit.id, params });
      else await add.mutateAsync(params);
      onClose();
    } catch (error) {
      console.error('Failed to save life event:', error);
      toast.error(refusalText(error));
    }
  };

  return (
    <ModalDialog
      open={isOpen}
      onClose={onClose}
      title={eventToEdit ? t('timeline.editEvent', 'Edit Life Event') : t('timeline.addEvent', 'Add Life Event')}
    >
      <form
        data-testid="life-event-form"
        className="bg-card flex flex-col gap-4 rounded-xl p-4"
        onSubmit={(event) => void submit(event)}
      >
        <Field label={t('timeline.eventDate', 'Date')} htmlFor="event-date">
          <input
            id="event-date"
            type="date"
            required
            className={`${fieldClass} rounded-[10px]`}
            value={date}
            onChange={(e) => setDate(e.target.value)}
          />
        </Field>
        <Field label={t('timeline.eventTitle', 'Title')} htmlFor="event-title">
          <input
            id="event-title"
            required
            className={`${fieldClass} rounded-[10px]`}
            placeholder={t('timeline.eventTitlePlaceholder', 'e.g. Bought a car')}
            value={title}
            onChange={(e) => setTitle(e.target.value)}
          />
        </Field>
        <Field label={t('timeline.eventDesc', 'Description')} htmlFor="event-desc">
          <input
            id="event-desc"
            className={`${fieldClass} rounded-[10px]`}
            placeholder={t('timeline.eventDescPlaceholder', 'Optional details')}
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
        </Field>
        <div className="grid grid-cols-2 gap-2">
          <button type="button" className={`${outlineButtonClass} rounded-full`} onClick={onClose}>
            {t('common.cancel', '取消')}
          </button>
          <button
            type="submit"
            data-testid="life-event-save"
            className={`${buttonClass} rounded-full`}
            disabled={saving}
          >
            {t('common.save', '保存')}
          </button>
        </div>
      </form>
    </ModalDialog>
  );
}
