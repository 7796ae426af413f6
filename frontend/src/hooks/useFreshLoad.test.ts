import { renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { itemAt } from '../lib/listItems';
import { deferred } from '../test/deferred';
import { useFreshLoad } from './useFreshLoad';

describe('useFreshLoad', () => {
  it('applies only the newest reply, also when an older one arrives last', async () => {
    const replies = [deferred<string>(), deferred<string>()];
    const onReply = vi.fn();
    const onFailure = vi.fn();
    const { rerender } = renderHook(
      ({ version }) => useFreshLoad(() => itemAt(replies, version).promise, onReply, onFailure, [version]),
      {
        initialProps: { version: 0 },
      },
    );
    rerender({ version: 1 });
    itemAt(replies, 1).resolve('new');
    await waitFor(() => expect(onReply).toHaveBeenCalledWith('new'));
    itemAt(replies, 0).resolve('old');
    await Promise.resolve();
    expect(onReply.mock.calls).toEqual([['new']]);
    expect(onFailure).not.toHaveBeenCalled();
  });

  it('drops a reply that arrives after the component went away', async () => {
    const reply = deferred<string>();
    const onReply = vi.fn();
    const onFailure = vi.fn();
    const { unmount } = renderHook(() => useFreshLoad(() => reply.promise, onReply, onFailure, []));
    unmount();
    reply.reject(new Error('gone'));
    await Promise.resolve();
    expect(onReply).not.toHaveBeenCalled();
    expect(onFailure).not.toHaveBeenCalled();
  });
});
