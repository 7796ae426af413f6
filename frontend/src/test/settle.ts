import { act } from '@testing-library/react';

// Runs a step inside React's asynchronous act, which also lets the work the step's promises start (a
// command's answer, the state it sets) finish before the test reads the screen.
export function settle(step: () => void): Promise<void> {
  return act(() => {
    step();
    return Promise.resolve();
  });
}
