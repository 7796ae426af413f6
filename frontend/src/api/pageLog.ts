// pageLog: the page's records, written to the console and (info, warn, error) into the program's
// log through the shell's log operation. A failed send is swallowed; the console still has it.
import { invoke } from './bridge';

type Channel = 'info' | 'warn' | 'error' | 'debug';

// Levels of the native log facility: 1 trace, 2 debug, 3 info, 4 warn, 5 error.
const NATIVE_LEVEL: Partial<Record<Channel, number>> = { info: 3, warn: 4, error: 5 };

async function record(channel: Channel, message: string, extra: unknown[]): Promise<void> {
  console[channel](`[${channel.toUpperCase()}] ${message}`, ...extra);
  const level = NATIVE_LEVEL[channel];
  if (level === undefined) return;
  try {
    await invoke('shell:log.write', { level, message });
  } catch {
    // the native log is out of reach; the console has the record
  }
}

export const pageLog = {
  info: (message: string, ...extra: unknown[]) => record('info', message, extra),
  warn: (message: string, ...extra: unknown[]) => record('warn', message, extra),
  error: (message: string, ...extra: unknown[]) => record('error', message, extra),
  debug: (message: string, ...extra: unknown[]) => record('debug', message, extra),
};

export function installGlobalErrorLogging(): void {
  window.addEventListener('error', (event) => {
    void pageLog.error(`Uncaught error: ${event.message} at ${event.filename}:${event.lineno}:${event.colno}`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    const reason: unknown = event.reason;
    const text = reason instanceof Error ? reason.message : String(reason);
    void pageLog.error(`Unhandled promise rejection: ${text}`);
  });
}
