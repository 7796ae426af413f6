import { describe, expect, it } from 'vitest';

import { sparklinePaths } from './sparklinePaths';

describe('sparklinePaths', () => {
  it('needs two values', () => {
    expect(sparklinePaths([], 72, 24)).toBeNull();
    expect(sparklinePaths([5], 72, 24)).toBeNull();
  });
  it('spans the padded box, highest value at the top', () => {
    expect(sparklinePaths([0, 10, 5], 72, 24)).toEqual({
      line: 'M2.0,22.0 L36.0,2.0 L70.0,12.0',
      area: 'M2.0,22.0 L36.0,2.0 L70.0,12.0 L70.0,24 L2.0,24 Z',
    });
  });
  it('draws a flat series along the lower edge', () => {
    expect(sparklinePaths([3, 3], 10, 10)?.line).toBe('M2.0,8.0 L8.0,8.0');
  });
});
