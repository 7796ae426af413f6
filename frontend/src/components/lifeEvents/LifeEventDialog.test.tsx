import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { timelineApi } from '../../api/timelineApi';
import type { LifeEvent } from '../../api/types';
import i18n from '../../i18n';
import { todayLocal } from '../../lib/dates';
import { LifeEventDialog } from './LifeEventDialog';

vi.mock('../../api/timelineApi', () => ({
  timelineApi: { addLifeEvent: vi.fn(), updateLifeEvent: vi.fn(), listLifeEvents: vi.fn(), deleteLifeEvent: vi.fn() },
}));
vi.mock('sonner', () => ({ toast: { error: vi.fn() } }));

const move: LifeEvent = {
  id: 'e1',
  event_date: '2025-04-01',
  title: 'Moved',
  description: 'to the coast',
  created_at: '',
  updated_at: '',
};
const input = (id: string) => document.getElementById(id) as HTMLInputElement;
const saveButton = () => screen.getByTestId('life-event-save');

function open(props: Partial<Parameters<typeof LifeEventDialog>[0]> = {}) {
  const onClose = vi.fn();
  const client = new QueryClient();
  const view = render(
    <QueryClientProvider client={client}>
      <LifeEventDialog isOpen onClose={onClose} {...props} />
    </QueryClientProvider>,
  );
  return { onClose, client, view };
}

describe('LifeEventDialog', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  beforeEach(() => vi.clearAllMocks());

  it('adds on the local day by default and sends the texts as typed, blanks included', async () => {
    vi.mocked(timelineApi.addLifeEvent).mockResolvedValue(move);
    const { onClose } = open();
    expect(input('event-date').value).toBe(todayLocal());
    fireEvent.change(input('event-title'), { target: { value: '   ' } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(timelineApi.addLifeEvent).toHaveBeenCalledWith({ event_date: todayLocal(), title: '   ', description: '' });
  });

  it('sends nothing without a title', () => {
    open({ initialDate: '2026-02-03' });
    expect(input('event-date').value).toBe('2026-02-03');
    fireEvent.submit(input('event-title').form!);
    expect(timelineApi.addLifeEvent).not.toHaveBeenCalled();
  });

  it('changes an event, an emptied description sent as empty text', async () => {
    vi.mocked(timelineApi.updateLifeEvent).mockResolvedValue(move);
    const { onClose } = open({ eventToEdit: move });
    expect([input('event-date').value, input('event-title').value, input('event-desc').value]).toEqual([
      '2025-04-01',
      'Moved',
      'to the coast',
    ]);
    fireEvent.change(input('event-desc'), { target: { value: '' } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(timelineApi.updateLifeEvent).toHaveBeenCalledWith('e1', {
      event_date: '2025-04-01',
      title: 'Moved',
      description: '',
    });
  });

  it('shows a refused change in a toast and stays open with the typed values', async () => {
    vi.mocked(timelineApi.updateLifeEvent).mockRejectedValue('Life event not found');
    const { onClose } = open({ eventToEdit: move });
    fireEvent.change(input('event-title'), { target: { value: 'Moved again' } });
    fireEvent.click(saveButton());
    // the native refusal, in the user's language
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('This life event no longer exists'));
    expect(onClose).not.toHaveBeenCalled();
    expect(input('event-title').value).toBe('Moved again');
  });

  it('shows another event fresh when reopened for it', () => {
    const { view, onClose } = open({ eventToEdit: move });
    fireEvent.change(input('event-title'), { target: { value: 'typed over' } });
    view.rerender(
      <QueryClientProvider client={new QueryClient()}>
        <LifeEventDialog
          isOpen
          onClose={onClose}
          eventToEdit={{ ...move, id: 'e2', title: 'Promotion', description: null }}
        />
      </QueryClientProvider>,
    );
    expect([input('event-title').value, input('event-desc').value]).toEqual(['Promotion', '']);
  });
});
