/// <reference types="node" />
// React hands the work that is not urgent (a render after an awaited answer, the effects after a
// commit) to its scheduler. On a busy machine the browser runs input events between those tasks; a
// test that calls yieldBetweenTasks() meets the same: every such task first waits for a timer, so
// what the test types right after a commit lands before the effects of that commit run. Loaded before
// React (a setup file), since React keeps the scheduler's functions when it loads.
import { createRequire } from 'node:module';

import { onTestFinished } from 'vitest';

interface Scheduler {
  unstable_scheduleCallback: (priority: number, callback: unknown, options?: { delay?: number }) => unknown;
}

const TURN_MS = 30;
const yielding = Symbol.for('zantel.test.yieldingScheduler');
const flags = globalThis as { [yielding]?: boolean };

const scheduler = createRequire(import.meta.url)('scheduler') as Scheduler;
const schedule = scheduler.unstable_scheduleCallback;
if (!(yielding in flags)) {
  flags[yielding] = false;
  scheduler.unstable_scheduleCallback = (priority, callback, options) =>
    schedule(priority, callback, flags[yielding] ? { delay: (options?.delay ?? 0) + TURN_MS } : options);
}

const IDLE_PRIORITY = 5;

// Resolves once every task queued so far, delayed ones included, has run: the scheduler runs an idle
// task after every other that is due. A file's last commit queues its effects there; run after the
// file's page is gone, they would fail on its missing window in whatever file the worker runs next.
export function drainScheduler() {
  return new Promise<void>((resolve) => {
    schedule(IDLE_PRIORITY, () => resolve(), { delay: TURN_MS + 1 });
  });
}

// For the rest of the current test.
export function yieldBetweenTasks() {
  flags[yielding] = true;
  onTestFinished(() => {
    flags[yielding] = false;
  });
}
