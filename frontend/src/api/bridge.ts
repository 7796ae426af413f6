// The page's one way to the native side. The rest of the page calls invoke(name, args) and
// listen(event, handler) and never learns which transport carries them:
//   - the desktop window: the web view's script-message handler (adapter below);
//   - the web bridge: fetch to /ipc/<name> and an EventSource on /ipc/events, with the token that
//     the bridge's address carried (kept in session storage for the rest of the session);
//   - neither (a plain browser): commands fail, listening does nothing.
// The shell's own operations are called like commands, under names "shell:<facility>.<operation>"
// (for example "shell:log.write").

import type { CommandMap } from './commands.generated';
import type { ShellOperationMap } from './shellOperations';

export type EventHandler<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

interface Transport {
  invoke: (name: string, args: Record<string, unknown>) => Promise<unknown>;
  listen: (event: string, handler: EventHandler) => Promise<Unlisten>;
}

const TOKEN_KEY = 'zantel-bridge-token';

// A rejected call carries the command's error text as a plain string, on every transport: the window's
// native side answers a failure with its text, so the other transports reject with text too.
function errorText(body: string): string {
  try {
    const value: unknown = JSON.parse(body);
    return typeof value === 'string' ? value : body;
  } catch {
    return body;
  }
}

function handlerSet() {
  const handlers = new Map<string, Set<EventHandler>>();
  return {
    add(event: string, handler: EventHandler): { first: boolean; remove: Unlisten } {
      let set = handlers.get(event);
      const first = set === undefined;
      if (!set) handlers.set(event, (set = new Set()));
      set.add(handler);
      return { first, remove: () => set.delete(handler) };
    },
    deliver(event: string, payload: unknown) {
      for (const handler of handlers.get(event) ?? []) handler(payload);
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Window transport: adapter for the desktop window's script-message handler.
// Protocol (the native side implements its half):
//   page -> native: window.webkit.messageHandlers.zantel.postMessage({id, command, args})
//   native -> page: window.__zantelWindow.answer(id, ok, value)  (value: the result, or the error text)
//                   window.__zantelWindow.event(name, payload)   (every event; the page filters)
// ---------------------------------------------------------------------------------------------

interface ScriptMessageHandler {
  postMessage: (message: unknown) => void;
}

interface WindowReceiver {
  answer: (id: number, ok: boolean, value: unknown) => void;
  event: (name: string, payload: unknown) => void;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { zantel?: ScriptMessageHandler } };
    __zantelWindow?: WindowReceiver;
    __zantelBridge?: { invoke: typeof invoke; listen: typeof listen };
  }
}

function windowTransport(native: ScriptMessageHandler): Transport {
  let nextId = 1;
  const pending = new Map<number, { resolve: (value: unknown) => void; reject: (reason: unknown) => void }>();
  const handlers = handlerSet();
  window.__zantelWindow = {
    answer(id, ok, value) {
      const call = pending.get(id);
      pending.delete(id);
      if (call) (ok ? call.resolve : call.reject)(value);
    },
    event: (name, payload) => handlers.deliver(name, payload),
  };
  return {
    invoke(command, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        native.postMessage({ id, command, args });
      });
    },
    listen: (event, handler) => Promise.resolve(handlers.add(event, handler).remove),
  };
}

// ---------------------------------------------------------------------------------------------
// Web bridge transport.
// ---------------------------------------------------------------------------------------------

// Takes the token out of the address (so it shows in no screenshot, history entry or referrer)
// into session storage, where reloads and the page's own routes find it.
function takeBridgeToken(): string | null {
  const url = new URL(window.location.href);
  const fromUrl = url.searchParams.get('token');
  if (fromUrl) {
    sessionStorage.setItem(TOKEN_KEY, fromUrl);
    url.searchParams.delete('token');
    window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
    return fromUrl;
  }
  return sessionStorage.getItem(TOKEN_KEY);
}

function webBridgeTransport(token: string): Transport {
  const handlers = handlerSet();
  let source: EventSource | null = null;
  let opened: Promise<void> | null = null;
  return {
    async invoke(name, args) {
      const response = await fetch(`/ipc/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Zantel-Token': token },
        body: JSON.stringify(args),
      });
      const body = await response.text();
      // eslint-disable-next-line @typescript-eslint/only-throw-error -- failures are text (above)
      if (!response.ok) throw errorText(body);
      return body === '' ? null : (JSON.parse(body) as unknown);
    },
    // Resolves once the stream is open, so every event emitted after that reaches the handler.
    async listen(event, handler) {
      if (!source) {
        const stream = new EventSource(`/ipc/events?token=${encodeURIComponent(token)}`);
        source = stream;
        opened = new Promise((resolve) => {
          stream.addEventListener('open', () => resolve(), { once: true });
          stream.addEventListener('error', () => resolve(), { once: true });
        });
      }
      const { first, remove } = handlers.add(event, handler);
      if (first) {
        source.addEventListener(event, (message) =>
          handlers.deliver(event, JSON.parse((message as MessageEvent<string>).data)),
        );
      }
      await opened;
      return remove;
    },
  };
}

const detachedTransport: Transport = {
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- failures are text (above)
  invoke: (name) => Promise.reject(`Command ${name} needs zantel: this page runs outside it`),
  listen: () => Promise.resolve(() => {}),
};

function chooseTransport(): { kind: 'window' | 'web-bridge' | 'none'; transport: Transport } {
  const native = window.webkit?.messageHandlers?.zantel;
  if (native) return { kind: 'window', transport: windowTransport(native) };
  const token = takeBridgeToken();
  if (token) return { kind: 'web-bridge', transport: webBridgeTransport(token) };
  return { kind: 'none', transport: detachedTransport };
}

const chosen = chooseTransport();

export const transportKind = chosen.kind;

// Whether the page runs inside zantel (window or web bridge); outside it, listeners do nothing.
export function isShellPresent(): boolean {
  return chosen.kind !== 'none';
}

// Whether the page runs in zantel's own window, the only place with a window to move or close.
export function isInWindow(): boolean {
  return chosen.kind === 'window';
}

// What the page may call: the commands of the native side and the shell's own operations.
type CallMap = CommandMap & ShellOperationMap;
export type CallName = keyof CallMap;
export type ArgsOf<K extends CallName> = CallMap[K]['args'];
export type ResultOf<K extends CallName> = CallMap[K]['result'];
// A call whose arguments are all optional may leave the object out.
type ArgsParameter<K extends CallName> =
  Record<string, never> extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>];

// Answers of calls the loading page started for the first screen (command name -> arguments as
// JSON -> answers, oldest first), each handed to one later call of the same command with the same
// arguments, in order.
const earlyAnswers = new Map<string, Map<string, Promise<unknown>[]>>();

function takeEarlyAnswer(name: string, args: Record<string, unknown>): Promise<unknown> | undefined {
  const byArgs = earlyAnswers.get(name);
  if (!byArgs) return undefined;
  const key = JSON.stringify(args);
  const answers = byArgs.get(key);
  const answer = answers?.shift();
  if (answers?.length === 0) byArgs.delete(key);
  if (byArgs.size === 0) earlyAnswers.delete(name);
  return answer;
}

// Starts a call whose answer a later `invoke` of it takes (a failure reaches that caller).
export function invokeEarly<K extends CallName>(name: K, ...[args = {}]: ArgsParameter<K>): Promise<ResultOf<K>> {
  const answer = chosen.transport.invoke(name, args);
  answer.catch(() => undefined);
  let byArgs = earlyAnswers.get(name);
  if (!byArgs) earlyAnswers.set(name, (byArgs = new Map<string, Promise<unknown>[]>()));
  const key = JSON.stringify(args);
  byArgs.set(key, [...(byArgs.get(key) ?? []), answer]);
  return answer as Promise<ResultOf<K>>;
}

// Stored data changed: answers not yet taken may be older than the change.
export function dropEarlyAnswers(): void {
  earlyAnswers.clear();
}

// Calls a command (or a shell operation) with its argument object; resolves with its JSON result,
// rejects with its error text. The native side answers with the call's result type: this is the one
// place the page takes that on trust.
export function invoke<K extends CallName>(name: K, ...[args = {}]: ArgsParameter<K>): Promise<ResultOf<K>> {
  return (takeEarlyAnswer(name, args) ?? chosen.transport.invoke(name, args)) as Promise<ResultOf<K>>;
}

export function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  return chosen.transport.listen(event, handler as EventHandler);
}

// Scripted checks against the web bridge drive the page's own client through this handle.
if (chosen.kind === 'web-bridge') window.__zantelBridge = { invoke, listen };
