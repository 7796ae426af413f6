// Every rendered tree is removed after its test (the testing library only does so by itself with
// global test functions, which these tests do not use).
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

afterEach(cleanup);
