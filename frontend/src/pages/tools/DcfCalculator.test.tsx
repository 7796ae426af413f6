import { fireEvent, render, screen } from '@testing-library/react';
import { Tooltip } from 'radix-ui';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import i18n from '../../i18n';
import { settle } from '../../test/settle';
import { DcfCalculator } from './DcfCalculator';

const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const shown = () => ['baseEbit', 'taxRate', 'debt', 'shares'].map((id) => field(id).value);

async function importText(text: string) {
  const input = field('dcfImport');
  const file = new File([text], 'financials.json', { type: 'application/json' });
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await settle(() => fireEvent.change(input));
}

describe('DcfCalculator import', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  afterEach(() => vi.restoreAllMocks());

  function show() {
    render(
      <Tooltip.Provider>
        <DcfCalculator />
      </Tooltip.Provider>,
    );
  }

  it('takes the figures a file holds and leaves the others', async () => {
    show();
    await importText('{"baseEbit": 2000, "debt": "300"}');
    expect(shown()).toEqual(['2000', '25', '300', '100']);
    expect(screen.getByTestId('dcf-value-per-share').textContent).not.toBe('¥ 115.54');
  });

  it.each([
    ['text that is no JSON', 'baseEbit: 2000', 'Invalid JSON format'],
    [
      'a figure that is no number',
      '{"baseEbit": 2000, "debt": "lots"}',
      'The file was not imported: each financial figure in it must be a number.',
    ],
  ])('refuses %s with an alert and changes nothing', async (_, text, message) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    show();
    await importText(text);
    expect(alert).toHaveBeenCalledWith(message);
    expect(shown()).toEqual(['1000', '25', '1200', '100']);
    expect(screen.getByTestId('dcf-value-per-share').textContent).toBe('¥ 115.54');
  });

  it('shows a cleared field empty and computes with 0', () => {
    show();
    fireEvent.change(field('cash'), { target: { value: '' } });
    fireEvent.blur(field('cash'));
    expect(field('cash').value).toBe('');
    // equity falls by the 500 of cash
    expect(screen.getByTestId('dcf-equity').textContent).toContain('11,054 M');
  });
});
