import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../../api/commandApi';
import type { AppSettings } from '../../api/types';
import i18n from '../../i18n';
import { firstItem } from '../../lib/listItems';
import { verifyLockPassword } from '../../lib/lockPassword';
import { settle } from '../../test/settle';
import { PasswordLockCard } from './PasswordLockCard';

vi.mock('../../api/commandApi');

// The older plain-digest form of "open sesame".
const DIGEST = '41ef4bb0b23661e66301aac36066912dac037827b4ae63a7b1165a5aa93ed4eb';
const LOCKED: AppSettings = {
  webdav: { url: 'https://dav.example/zantel', username: 'saver', password: null },
  biometrics_enabled: false,
  app_lock_enabled: true,
  app_lock_password: DIGEST,
};

async function openChangeDialog() {
  vi.mocked(commandApi.getSettings).mockResolvedValue(LOCKED);
  vi.mocked(commandApi.saveSettings).mockResolvedValue(null);
  render(<PasswordLockCard />);
  await act(async () => {});
  fireEvent.click(screen.getByRole('button', { name: 'Change Password' }));
}

async function confirmWith(current: string, next: string, repeated: string) {
  fireEvent.change(screen.getByLabelText('Current Password'), { target: { value: current } });
  fireEvent.change(screen.getByLabelText('New Password'), { target: { value: next } });
  fireEvent.change(screen.getByLabelText('Confirm New Password'), { target: { value: repeated } });
  await settle(() => fireEvent.click(screen.getByRole('button', { name: 'Confirm' })));
}

describe('PasswordLockCard: change', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  afterEach(() => vi.resetAllMocks());

  it.each([
    [
      'an empty current password',
      '',
      'new one',
      'new one',
      'Please fill all fields and ensure the new passwords match.',
    ],
    [
      'new passwords that differ',
      'open sesame',
      'new one',
      'new two',
      'Please fill all fields and ensure the new passwords match.',
    ],
    ['a wrong current password', 'open says me', 'new one', 'new one', 'Incorrect password.'],
  ])(
    'refuses %s and saves nothing',
    async (_, current, next, repeated, error) => {
      await openChangeDialog();
      await confirmWith(current, next, repeated);
      // The check runs after the click's handler returns; wait for its verdict.
      await vi.waitFor(() => expect(screen.getByTestId('password-dialog-error').textContent).toBe(error), {
        timeout: 20000,
      });
      expect(commandApi.saveSettings).not.toHaveBeenCalled();
    },
    30000,
  );

  it('accepts a plain digest as the current password and stores the new one salted, the rest of the record kept', async () => {
    await openChangeDialog();
    await confirmWith('open sesame', 'harbour light', 'harbour light');
    await vi.waitFor(() => expect(commandApi.saveSettings).toHaveBeenCalledTimes(1), { timeout: 20000 });
    const [saved] = firstItem(vi.mocked(commandApi.saveSettings).mock.calls);
    expect(saved.app_lock_password).toMatch(/^pbkdf2-sha256\$600000\$/);
    expect({ ...saved, app_lock_password: LOCKED.app_lock_password }).toEqual(LOCKED);
    expect(await verifyLockPassword('harbour light', saved.app_lock_password)).toBe(true);
    await vi.waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  }, 30000);
});
