// Start and stop the local MCP server, with its status (polled while it runs), the port and write
// permission for the next start, and the address to give an AI client.
import { Brain, Check, CircleAlert, CircleCheck, Copy, PowerOff } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getMcpStatus, startMcpServer, stopMcpServer } from '../../../api/commandApi';
import type { McpStatus } from '../../../api/types';
import { fieldClass } from '../../../components/assets/ModalDialog';
import { mergeClasses } from '../../../lib/mergeClasses';
import { refusalText } from '../../../lib/refusalText';
import { NoticeBox, SettingsCard, Toggle } from '../SettingsParts';
import { DEFAULT_MCP_PORT, portFromText } from './mcpPort';

const POLL_MS = 3000;
const COPIED_MS = 2000;

function useCopied(): [boolean, (text: string) => void] {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = (text: string) =>
    void navigator.clipboard.writeText(text).then(
      () => setCopied(true),
      (error) => console.error('Copy failed:', error),
    );
  return [copied, copy];
}

export function McpServerPanel() {
  const { t, i18n } = useTranslation();
  const [status, setStatus] = useState<McpStatus | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [portText, setPortText] = useState(String(DEFAULT_MCP_PORT));
  const [allowWrite, setAllowWrite] = useState(false);
  const [copied, copy] = useCopied();
  const running = status?.running === true;

  const apply = useCallback((answer: McpStatus) => {
    setStatus(answer);
    if (answer.running) setAllowWrite(answer.allow_write);
  }, []);

  useEffect(() => {
    getMcpStatus().then(apply, (failure) => setError(t('mcp.statusFailed', { error: String(failure) })));
    // asked again when the language changes
  }, [apply, t, i18n.language]);

  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => void getMcpStatus().then(apply, () => {}), POLL_MS);
    return () => clearInterval(timer);
  }, [running, apply]);

  const toggle = async () => {
    setBusy(true);
    setError(null);
    setSuccess(null);
    try {
      if (running) {
        await stopMcpServer();
        setSuccess(t('mcp.serverStopped'));
        setStatus({
          running: false,
          port: portFromText(portText),
          url: null,
          pid: status?.pid ?? 0,
          allow_write: false,
        });
      } else {
        await startMcpServer(portFromText(portText), allowWrite);
        setSuccess(t('mcp.serverStarted'));
        apply(await getMcpStatus());
      }
    } catch (failure) {
      setError(refusalText(failure));
    } finally {
      setBusy(false);
    }
  };

  const configBlock = `"zantel": {\n  "type": "remote",\n  "url": "${status?.url ?? ''}"\n}`;

  return (
    <SettingsCard
      testId="mcp-panel"
      icon={<Brain className="text-primary size-5" />}
      title={t('mcp.title')}
      description={t('mcp.description')}
    >
      <div className="space-y-4">
        {error && (
          <NoticeBox testId="mcp-error" kind="error" title={t('mcp.error')}>
            {error}
          </NoticeBox>
        )}
        {success && <NoticeBox testId="mcp-success" kind="success" title={success} />}
        <div className="flex items-start gap-4 rounded-xl border p-4">
          <div className="min-w-0 flex-1 space-y-3">
            <div>
              <p data-testid="mcp-status" className="font-semibold">
                {t(running ? 'mcp.statusRunning' : 'mcp.statusStopped')}
              </p>
              <p data-testid="mcp-status-detail" className="text-muted-foreground text-sm">
                {running ? t('mcp.portAndPid', { port: status.port, pid: status.pid }) : t('mcp.clickToStart')}
              </p>
            </div>
            <div className="flex items-start gap-3">
              <Toggle id="mcp-allow-write" checked={allowWrite} disabled={running} onChange={setAllowWrite} />
              <div>
                <label htmlFor="mcp-allow-write" className="text-sm font-medium">
                  {t('mcp.allowWrite')}
                </label>
                <p className="text-muted-foreground text-xs">{t('mcp.allowWriteHint')}</p>
              </div>
            </div>
          </div>
          <div className="flex flex-col items-end gap-3">
            <span
              data-testid="mcp-badge"
              className={mergeClasses(
                'inline-flex items-center gap-1 rounded-full px-2.5 py-0.5 text-xs font-medium',
                running ? 'bg-primary text-primary-foreground' : 'bg-secondary text-muted-foreground',
              )}
            >
              {running ? <CircleCheck className="size-3.5" /> : <PowerOff className="size-3.5" />}
              {t(running ? 'mcp.running' : 'mcp.stopped')}
            </span>
            <Toggle
              id="mcp-switch"
              label={t('mcp.title')}
              checked={running}
              disabled={busy}
              onChange={() => void toggle()}
            />
          </div>
        </div>
        <div className="flex items-center justify-between gap-4 rounded-xl border p-4">
          <div>
            <label htmlFor="mcp-port" className="text-sm font-medium">
              {t('mcp.port')}
            </label>
            <p className="text-muted-foreground text-xs">{t('mcp.portHint')}</p>
          </div>
          <input
            id="mcp-port"
            type="number"
            min={1024}
            max={65535}
            value={portText}
            disabled={running}
            onChange={(event) => setPortText(event.target.value)}
            className={mergeClasses(fieldClass, 'w-24')}
          />
        </div>
        {running && status.url && (
          <div data-testid="mcp-connection" className="space-y-2 rounded-xl border p-4">
            <p className="text-sm font-medium">{t('mcp.connectionInfo')}</p>
            <div className="bg-muted flex items-center gap-2 rounded-lg px-3 py-2">
              <code data-testid="mcp-url" className="min-w-0 flex-1 font-mono text-sm break-all">
                {status.url}
              </code>
              <button
                type="button"
                aria-label="Copy"
                onClick={() => copy(status.url!)}
                className="hover:bg-background rounded-md p-1"
              >
                {copied ? <Check className="text-success size-4" /> : <Copy className="size-4" />}
              </button>
            </div>
            <p className="text-muted-foreground text-xs">{t('mcp.connectionHint')}</p>
            <details>
              <summary className="cursor-pointer text-sm">{t('mcp.configReference')}</summary>
              <pre data-testid="mcp-config" className="bg-muted mt-2 overflow-x-auto rounded-lg p-3 font-mono text-xs">
                {configBlock}
              </pre>
            </details>
          </div>
        )}
        <p className="bg-muted/50 text-muted-foreground flex gap-2 rounded-xl px-4 py-3 text-xs">
          <CircleAlert className="size-4 shrink-0" />
          {t('mcp.prerequisites')}
        </p>
      </div>
    </SettingsCard>
  );
}
