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

// For the rest of the current test.
export function yieldBetweenTasks() {
  flags[yielding] = true;
  onTestFinished(() => {
    flags[yielding] = false;
  });
}
