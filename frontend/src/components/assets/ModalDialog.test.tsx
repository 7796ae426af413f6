import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';

import { ConfirmDialog } from './ConfirmDialog';
import { ModalDialog } from './ModalDialog';

// A page button that opens a dialog, and another control that had the focus before.
function Page({ kind }: { kind: 'modal' | 'confirm' }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <input aria-label="elsewhere" />
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {kind === 'modal' ? (
        <ModalDialog open={open} onClose={() => setOpen(false)} title="Edit">
          <input aria-label="inside" autoFocus />
        </ModalDialog>
      ) : (
        <ConfirmDialog open={open} onOpenChange={setOpen} title="Sure?" onConfirm={() => undefined} />
      )}
    </>
  );
}

describe('the shared dialogs', () => {
  it.each(['modal', 'confirm'] as const)(
    'a %s dialog gives the focus back to its opener after Escape',
    async (kind) => {
      render(<Page kind={kind} />);
      screen.getByLabelText('elsewhere').focus();
      const opener = screen.getByRole('button', { name: 'Open' });
      opener.focus();
      fireEvent.click(opener);
      const dialog = screen.getByRole('dialog');
      expect(dialog.contains(document.activeElement)).toBe(true);
      fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
      expect(screen.queryByRole('dialog')).toBeNull();
      // the library hands the focus on once the dialog has gone, a moment later
      await waitFor(() => expect(document.activeElement).toBe(opener));
    },
  );
});
