import { act, fireEvent, render, screen } from '@testing-library/react';
import { Tooltip } from 'radix-ui';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../../../api/commandApi';
import type { McpStatus } from '../../../api/types';
import i18n from '../../../i18n';
import { settle } from '../../../test/settle';
import { McpServerPanel } from './McpServerPanel';

vi.mock('../../../api/commandApi');

const running = (change: Partial<McpStatus> = {}): McpStatus => ({
  running: true,
  port: 3100,
  url: 'http://127.0.0.1:3100/mcp',
  pid: 4242,
  allow_write: true,
  ...change,
});
const stopped: McpStatus = { running: false, port: 3100, url: null, pid: 4242, allow_write: false };

async function showPanel() {
  render(
    <Tooltip.Provider>
      <McpServerPanel />
    </Tooltip.Provider>,
  );
  await act(async () => {});
}

const startSwitch = () => document.getElementById('mcp-switch')!;
const portField = () => document.getElementById('mcp-port') as HTMLInputElement;

describe('McpServerPanel', () => {
  beforeAll(() => i18n.changeLanguage('en'));
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.resetAllMocks();
  });

  it.each([
    ['4000', 4000],
    ['', 3100],
    ['0', 3100],
  ])('starts with the port field %j as %i and the write switch', async (text, port) => {
    vi.mocked(commandApi.getMcpStatus)
      .mockResolvedValueOnce(stopped)
      .mockResolvedValue(running({ allow_write: false }));
    vi.mocked(commandApi.startMcpServer).mockResolvedValue(`http://127.0.0.1:${port}/mcp`);
    await showPanel();
    fireEvent.change(portField(), { target: { value: text } });
    await settle(() => fireEvent.click(startSwitch()));
    expect(commandApi.startMcpServer).toHaveBeenCalledWith(port, false);
    expect(screen.getByTestId('mcp-status').textContent).toBe('Service Running');
    // the block shows the address the server reports
    expect(screen.getByTestId('mcp-config').textContent).toContain('"url": "http://127.0.0.1:3100/mcp"');
  });

  it('follows a running server, polls it, and stops polling once stopped without asking again', async () => {
    vi.mocked(commandApi.getMcpStatus).mockResolvedValue(running());
    vi.mocked(commandApi.stopMcpServer).mockResolvedValue(null);
    await showPanel();
    expect(screen.getByTestId('mcp-status-detail').textContent).toBe('Port 3100 · PID 4242');
    expect((document.getElementById('mcp-allow-write') as HTMLButtonElement).getAttribute('aria-checked')).toBe('true');
    expect(portField().disabled).toBe(true);

    await settle(() => vi.advanceTimersByTime(3000));
    expect(commandApi.getMcpStatus).toHaveBeenCalledTimes(2);

    await settle(() => fireEvent.click(startSwitch()));
    expect(screen.getByTestId('mcp-status').textContent).toBe('Service Stopped');
    expect(screen.getByTestId('mcp-success').textContent).toBe('MCP Server Stopped');
    // the write switch keeps its position
    expect((document.getElementById('mcp-allow-write') as HTMLButtonElement).getAttribute('aria-checked')).toBe('true');
    await settle(() => vi.advanceTimersByTime(9000));
    expect(commandApi.getMcpStatus).toHaveBeenCalledTimes(2);
  });

  it('shows a failing start with the native text and keeps the status', async () => {
    vi.mocked(commandApi.getMcpStatus).mockResolvedValue(stopped);
    vi.mocked(commandApi.startMcpServer).mockRejectedValue('Failed to bind 127.0.0.1:3100: Address in use');
    await showPanel();
    await settle(() => fireEvent.click(startSwitch()));
    expect(screen.getByTestId('mcp-error').textContent).toContain('Failed to bind 127.0.0.1:3100: Address in use');
    expect(screen.getByTestId('mcp-status').textContent).toBe('Service Stopped');
  });

  it('reports a failing first status read', async () => {
    vi.mocked(commandApi.getMcpStatus).mockRejectedValue('no state');
    await showPanel();
    expect(screen.getByTestId('mcp-error').textContent).toContain('Failed to get MCP status: no state');
  });
});
