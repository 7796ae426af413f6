// Every rendered tree is removed after its test (the testing library only does so by itself with
// global test functions, which these tests do not use). Waits for the page are generous: the
// machine running the tests may be busy.
import { cleanup, configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 30_000 });
afterEach(cleanup);
