import { beforeEach, describe, expect, it, vi } from 'vitest';

import { itemAt } from '../lib/listItems';

// The window transport, whose messages the test answers by hand.
const posted: { id: number; command: string; args: unknown }[] = [];

async function loadBridge() {
  vi.resetModules();
  posted.length = 0;
  window.webkit = { messageHandlers: { zantel: { postMessage: (message) => posted.push(message as never) } } };
  return import('./bridge');
}

const answer = (index: number, value: unknown) => window.__zantelWindow!.answer(itemAt(posted, index).id, true, value);

describe('early answers', () => {
  beforeEach(() => {
    delete window.webkit;
  });

  it('go once to the first call of the same command with the same arguments', async () => {
    const bridge = await loadBridge();
    void bridge.invokeEarly('get_categories', { institutionId: 'i1' });
    expect(posted).toHaveLength(1);

    const taken = bridge.invoke('get_categories', { institutionId: 'i1' });
    const otherArgs = bridge.invoke('get_categories', { institutionId: 'i2' });
    const second = bridge.invoke('get_categories', { institutionId: 'i1' });
    expect(posted.map((message) => message.args)).toEqual([
      { institutionId: 'i1' },
      { institutionId: 'i2' },
      { institutionId: 'i1' },
    ]);
    answer(0, ['early']);
    answer(1, ['i2']);
    answer(2, ['fresh']);
    expect(await taken).toEqual(['early']);
    expect(await otherArgs).toEqual(['i2']);
    expect(await second).toEqual(['fresh']);
  });

  it('of the same call made twice go to the next two calls, one each, in order', async () => {
    const bridge = await loadBridge();
    void bridge.invokeEarly('get_settings');
    void bridge.invokeEarly('get_settings');
    const first = bridge.invoke('get_settings');
    const second = bridge.invoke('get_settings');
    const third = bridge.invoke('get_settings');
    expect(posted.map((message) => message.command)).toEqual(['get_settings', 'get_settings', 'get_settings']);
    answer(0, { n: 1 });
    answer(1, { n: 2 });
    answer(2, { n: 3 });
    expect([await first, await second, await third]).toEqual([{ n: 1 }, { n: 2 }, { n: 3 }]);
  });

  it('hand on a failure, and are dropped when stored data changes', async () => {
    const bridge = await loadBridge();
    void bridge.invokeEarly('get_settings');
    void bridge.invokeEarly('get_base_currency');
    window.__zantelWindow!.answer(itemAt(posted, 0).id, false, 'settings unreadable');
    await expect(bridge.invoke('get_settings')).rejects.toBe('settings unreadable');

    bridge.dropEarlyAnswers();
    void bridge.invoke('get_base_currency');
    expect(posted.map((message) => message.command)).toEqual([
      'get_settings',
      'get_base_currency',
      'get_base_currency',
    ]);
  });
});
