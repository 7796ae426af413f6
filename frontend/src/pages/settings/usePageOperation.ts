// The settings page's one result and busy flag, shared by export, import, factory reset and the
// sandbox operations so that they never overlap.
import { useCallback, useRef, useState } from 'react';

import { refusalText } from '../../lib/refusalText';
import { reloadPageAfter } from './settingsRecord';
import type { Notice } from './SettingsParts';

export interface OperationFailure {
  // the console's label, e.g. "Export failed:"
  log: string;
  // the result text for the command's error text, as the user's language words it when known
  text: (error: string) => string;
}

export interface PageOperation {
  busy: boolean;
  result: Notice | null;
  // `work` resolves with the success text, or null when the user cancelled. With `reloadMs` a
  // success reloads the page that much later and the page stays busy until then.
  run: (work: () => Promise<string | null>, failure: OperationFailure, reloadMs?: number) => Promise<boolean>;
}

export function usePageOperation(): PageOperation {
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<Notice | null>(null);
  const running = useRef(false);

  const run = useCallback<PageOperation['run']>(async (work, failure, reloadMs) => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setResult(null);
    let keepBusy = false;
    try {
      const text = await work();
      if (text !== null) setResult({ kind: 'success', text });
      if (text !== null && reloadMs !== undefined) {
        keepBusy = true;
        reloadPageAfter(reloadMs);
      }
      return text !== null;
    } catch (error) {
      console.error(failure.log, error);
      setResult({ kind: 'error', text: failure.text(refusalText(error)) });
      return false;
    } finally {
      if (!keepBusy) {
        running.current = false;
        setBusy(false);
      }
    }
  }, []);

  return { busy, result, run };
}
