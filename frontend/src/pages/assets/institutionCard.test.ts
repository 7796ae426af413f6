import { describe, expect, it } from 'vitest';

import type { InstitutionCard } from '../../api/types';
import { editableInstitution, sparklineValues } from './institutionCard';

const card = (fields: Partial<InstitutionCard>): InstitutionCard => ({
  id: 'i1',
  name: 'Harbour Bank',
  institutionType: 'bank',
  icon: 'landmark',
  sortOrder: 3,
  isVisible: true,
  assetCount: 1,
  archivedCount: 0,
  netWorth: 10,
  pnl: 0,
  pnlPct: 0,
  xirr: null,
  allocationPct: 100,
  staleCount: 0,
  sparkline: [],
  ...fields,
});

describe('editableInstitution', () => {
  // The card carries the stored type text, which the native side reads as "other" unless it is one of
  // the six; sent back as it was, an edit of such an institution was refused.
  it.each([
    ['securities', 'securities'],
    ['Bank', 'other'],
    ['broker', 'other'],
  ])('sends the stored type %j as %j', (stored, sent) => {
    expect(editableInstitution(card({ institutionType: stored }))).toEqual({
      id: 'i1',
      name: 'Harbour Bank',
      institution_type: sent,
      icon: 'landmark',
      sort_order: 3,
      is_visible: true,
    });
  });
});

describe('sparklineValues', () => {
  // A figure that is not finite travels as null.
  it('draws a null point at 0', () => {
    const sparkline = [
      { date: '2026-03-01', netWorth: 5 },
      { date: '2026-03-02', netWorth: null },
    ];
    expect(sparklineValues(card({ sparkline }))).toEqual([5, 0]);
  });
});
