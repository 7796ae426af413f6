import { fireEvent, render, screen } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';

import i18n from '../../i18n';
import { deferred } from '../../test/deferred';
import { LiquidationDialog } from './LiquidationDialog';

const amountField = () => screen.getByLabelText<HTMLInputElement>('Total Sale Amount');
const confirmButton = () => screen.getByRole<HTMLButtonElement>('button', { name: /Confirm|Saving/ });

function open(props: Partial<Parameters<typeof LiquidationDialog>[0]> = {}) {
  const onClose = vi.fn();
  const onSubmit = vi.fn(() => Promise.resolve());
  render(<LiquidationDialog isOpen currency="USD" onClose={onClose} onSubmit={onSubmit} {...props} />);
  return { onClose, onSubmit };
}

describe('LiquidationDialog', () => {
  beforeAll(() => i18n.changeLanguage('en'));

  it('shows the initial amount; an empty field keeps Confirm disabled', () => {
    open({ initialAmount: 125 });
    expect(amountField().value).toBe('125');
    fireEvent.change(amountField(), { target: { value: '  ' } });
    expect(confirmButton().disabled).toBe(true);
  });

  it('accepts a negative amount', () => {
    const { onSubmit } = open();
    fireEvent.change(amountField(), { target: { value: '-5' } });
    fireEvent.click(confirmButton());
    expect(onSubmit).toHaveBeenCalledWith(-5);
  });

  it('shows a failure and lets the user confirm again; the backdrop does nothing while busy', async () => {
    const pending = deferred<void>();
    const onSubmit = vi.fn(() => pending.promise);
    const { onClose } = open({ onSubmit, initialAmount: 10 });
    fireEvent.click(confirmButton());
    expect(confirmButton().textContent).toBe('Saving...');
    expect(confirmButton().disabled).toBe(true);
    fireEvent.click(screen.getByTestId('liquidation-backdrop'));
    expect(onClose).not.toHaveBeenCalled();
    pending.reject(new Error('Invalid unit_price: x'));
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Invalid unit_price: x');
    expect(confirmButton().disabled).toBe(false);
    fireEvent.click(screen.getByTestId('liquidation-backdrop'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('draws nothing while closed', () => {
    open({ isOpen: false });
    expect(screen.queryByTestId('liquidation-modal')).toBeNull();
  });

  it('works by keyboard: the field has the focus, Enter confirms, Tab stays inside', () => {
    const { onSubmit } = open();
    expect(document.activeElement).toBe(amountField());
    fireEvent.change(amountField(), { target: { value: '650' } });
    fireEvent.submit(amountField());
    expect(onSubmit).toHaveBeenCalledWith(650);
    const dialog = screen.getByRole('dialog');
    const controls = [...dialog.querySelectorAll<HTMLElement>('button:not([disabled]), input')];
    controls.at(-1)!.focus();
    fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
    expect(document.activeElement).toBe(controls[0]);
    fireEvent.keyDown(document.activeElement!, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(controls.at(-1));
  });

  it('closes on Escape and gives the focus back to what opened it', () => {
    const onClose = vi.fn();
    const props = { currency: 'USD', onClose, onSubmit: () => Promise.resolve() };
    const { rerender } = render(
      <>
        <button type="button">Save</button>
        <LiquidationDialog isOpen={false} {...props} />
      </>,
    );
    const opener = screen.getByRole('button', { name: 'Save' });
    opener.focus();
    rerender(
      <>
        <button type="button">Save</button>
        <LiquidationDialog isOpen {...props} />
      </>,
    );
    expect(document.activeElement).toBe(amountField());
    fireEvent.keyDown(amountField(), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender(
      <>
        <button type="button">Save</button>
        <LiquidationDialog isOpen={false} {...props} />
      </>,
    );
    expect(document.activeElement).toBe(opener);
  });
});
