// The shell's own operations the page uses, and where the page runs; the transport stays in ./bridge.
import { invoke, isInWindow } from './bridge';

export { isInWindow, isShellPresent } from './bridge';

export type WindowOperation = 'minimize' | 'toggle_maximize' | 'close' | 'start_dragging';

// Only zantel's window has a window to move or close; a browser tab skips the operation.
export function windowOperation(operation: WindowOperation): void {
  if (isInWindow()) void invoke(`shell:window.${operation}`);
}

export const programVersion = () => invoke('shell:app.version');

// This program's shell has no biometric facility: both reject.
export const biometricStatus = () => invoke('shell:biometric.status');
export const authenticateBiometric = (reason: string) => invoke('shell:biometric.authenticate', { reason });
