import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { usePaintedOnce } from './usePaintedOnce';

// One animation frame and the task queued after its paint.
const paintFrame = () => act(() => vi.advanceTimersByTime(20));

describe('usePaintedOnce', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('turns true after a frame painted with the state shown, and stays true when it goes', async () => {
    const { result, rerender } = renderHook(({ shown }) => usePaintedOnce(shown), { initialProps: { shown: false } });
    await paintFrame();
    expect(result.current).toBe(false);
    rerender({ shown: true });
    expect(result.current).toBe(false);
    await paintFrame();
    expect(result.current).toBe(true);
    rerender({ shown: false });
    await paintFrame();
    expect(result.current).toBe(true);
  });

  it('does not count a state withdrawn before its frame was painted', async () => {
    const { result, rerender } = renderHook(({ shown }) => usePaintedOnce(shown), { initialProps: { shown: true } });
    rerender({ shown: false });
    await paintFrame();
    await paintFrame();
    expect(result.current).toBe(false);
  });
});
