// Every rendered tree is removed after its test (the testing library only does so by itself with
// global test functions, which these tests do not use). Waits for the page are generous: the
// machine running the tests may be busy.
import { cleanup, configure } from '@testing-library/react';
import { afterAll, afterEach, vi } from 'vitest';

import i18n, { translationsLoaded } from '../i18n';
import { LANGUAGES } from '../i18n/languages';
import { drainScheduler } from './yieldingScheduler';

configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 30_000 });
afterEach(cleanup);
afterAll(drainScheduler);

// The tests read texts in any language without choosing it first: every table is there from the start.
await translationsLoaded;
await i18n.loadLanguages(LANGUAGES.map(({ code }) => code));
