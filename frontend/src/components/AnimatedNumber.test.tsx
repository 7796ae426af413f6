import { render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { lockStore } from '../stores/lockStore';
import { privacyStore } from '../stores/privacyStore';
import { AnimatedNumber, type AnimatedNumberProps } from './AnimatedNumber';

function preferReducedMotion(reduced: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: reduced && query === '(prefers-reduced-motion)',
    media: query,
    addEventListener: () => {},
    removeEventListener: () => {},
  }));
}

const shown = (props: AnimatedNumberProps) => {
  const { container } = render(<AnimatedNumber {...props} />);
  return container.textContent;
};

describe('AnimatedNumber', () => {
  beforeEach(() => {
    preferReducedMotion(false);
    lockStore.setState({ hasUnlocked: true });
  });
  afterEach(() => {
    lockStore.setState({ hasUnlocked: false });
    privacyStore.getState().setPrivacyMode(false);
    vi.unstubAllGlobals();
  });

  it('masks money but not percentages under privacy mode', () => {
    privacyStore.getState().setPrivacyMode(true);
    const cases: [AnimatedNumberProps, string][] = [
      [{ value: 1234.5, format: 'currency', currencySymbol: '¥', prefix: '+', locale: 'en' }, '+¥****'],
      [{ value: -5e6, format: 'compact', currencySymbol: '$', suffix: '!', locale: 'en' }, '$****!'],
      [{ value: 12.5, format: 'percent', prefix: '+', locale: 'en' }, '+12.50%'],
      [{ value: 3, format: 'number', decimals: 0, locale: 'en' }, '3'],
    ];
    for (const [props, text] of cases) expect(shown(props)).toBe(text);
  });

  it("shows an amount with its currency's minor units, and masks it alike", () => {
    const yen = { value: 1234.5, format: 'currency', currency: 'JPY', currencySymbol: '¥', locale: 'en' } as const;
    expect(shown(yen)).toBe('¥1,235');
    expect(shown({ ...yen, currency: 'USD', currencySymbol: '$' })).toBe('$1,234.50');
    privacyStore.getState().setPrivacyMode(true);
    expect(shown(yen)).toBe('¥****');
  });

  it('jumps straight to a new value with reduced motion, and beneath the lock of a page load', () => {
    for (const { reduced, unlocked } of [
      { reduced: true, unlocked: true },
      { reduced: false, unlocked: false },
    ]) {
      preferReducedMotion(reduced);
      lockStore.setState({ hasUnlocked: unlocked });
      const { rerender, unmount } = render(
        <AnimatedNumber value={100} format="currency" currencySymbol="$" locale="en" />,
      );
      rerender(<AnimatedNumber value={2500} format="currency" currencySymbol="$" locale="en" />);
      expect(screen.getByText('$2,500.00')).toBeTruthy();
      unmount();
    }
  });

  it('counts towards a new value instead of jumping', async () => {
    const { container, rerender } = render(<AnimatedNumber value={0} decimals={0} locale="en" />);
    expect(container.textContent).toBe('0');
    rerender(<AnimatedNumber value={1000} decimals={0} locale="en" />);
    await vi.waitFor(() => {
      const now = Number(container.textContent.replace(/,/g, ''));
      expect(now).toBeGreaterThan(0);
      expect(now).toBeLessThan(1000);
    });
    await vi.waitFor(() => expect(container.textContent).toBe('1,000'), { timeout: 5000 });
  });
});
