import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { updateStore } from '../stores/updateStore';
import { fakeEvents } from '../test/fakeEvents';
import { renderHookWithClient } from '../test/renderHookWithClient';
import { useDbChangedBridge } from './useDbChangedBridge';
import { useUpdateListener } from './useUpdateListener';

const events = vi.hoisted(() => ({ current: null as ReturnType<typeof fakeEvents> | null }));
vi.mock('./bridge', () => ({
  isShellPresent: () => true,
  dropEarlyAnswers: () => {},
  listen: (...args: Parameters<ReturnType<typeof fakeEvents>['listen']>) => events.current!.listen(...args),
}));

const flush = () => act(async () => {});

beforeEach(() => {
  events.current = fakeEvents();
});

describe('useDbChangedBridge', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function mount() {
    const mounted = renderHookWithClient(() => useDbChangedBridge());
    const invalidateQueries = vi.spyOn(mounted.client, 'invalidateQueries');
    return { ...mounted, invalidateQueries };
  }

  it('turns a burst of events into one invalidation 150 ms after the last', async () => {
    const { invalidateQueries } = mount();
    await flush();
    for (const source of ['ui', 'mcp', 'sync']) {
      events.current!.emit('db://changed', { source });
      vi.advanceTimersByTime(50);
    }
    expect(invalidateQueries).not.toHaveBeenCalled();
    vi.advanceTimersByTime(99);
    expect(invalidateQueries).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(invalidateQueries).toHaveBeenCalledTimes(1);
    expect(invalidateQueries).toHaveBeenCalledWith();
  });

  it('cancels a pending invalidation and unsubscribes on unmount', async () => {
    const { invalidateQueries, unmount } = mount();
    await flush();
    events.current!.emit('db://changed', { source: 'ui' });
    unmount();
    vi.advanceTimersByTime(500);
    expect(invalidateQueries).not.toHaveBeenCalled();
    expect(events.current!.unlistened).toEqual(['db://changed']);
  });

  it('undoes a subscription that completes after unmount', async () => {
    const release = events.current!.holdSubscriptions();
    const { invalidateQueries, unmount } = mount();
    unmount();
    expect(events.current!.unlistened).toEqual([]);
    release();
    await flush();
    expect(events.current!.unlistened).toEqual(['db://changed']);
    events.current!.emit('db://changed', { source: 'ui' });
    vi.advanceTimersByTime(500);
    expect(invalidateQueries).not.toHaveBeenCalled();
  });
});

describe('useUpdateListener', () => {
  beforeEach(() => updateStore.setState({ update: null }));

  it.each([
    [
      'version and url',
      { version: '0.7.0', url: 'https://mirror.test/0.7.0' },
      { version: '0.7.0', url: 'https://mirror.test/0.7.0' },
    ],
    ['no url: the site address', { version: '0.7.0' }, { version: '0.7.0', url: __ZANTEL_SITE_URL__ }],
    ['no version', { url: 'https://mirror.test/x' }, null],
    ['an empty version', { version: '', url: 'https://mirror.test/x' }, null],
    ['no payload', null, null],
  ])('%s', async (_, payload, update) => {
    renderHookWithClient(() => useUpdateListener());
    await flush();
    events.current!.emit('app://update-available', payload);
    expect(updateStore.getState().update).toEqual(update);
  });

  it('ignores events after unmount', async () => {
    const { unmount } = renderHookWithClient(() => useUpdateListener());
    await flush();
    unmount();
    events.current!.emit('app://update-available', { version: '0.7.0' });
    expect(updateStore.getState().update).toBeNull();
  });
});
