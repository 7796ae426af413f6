// What the asset screens take from an institution card.
import type { InstitutionCard } from '../../api/types';
import { institutionTypeOf } from '../../components/assets/choices';
import type { InstitutionRecord } from '../../stores/assetDialogStore';

// The record an edit sends back: the icon travels unchanged so saving never erases it.
export function editableInstitution(card: InstitutionCard): InstitutionRecord {
  return {
    id: card.id,
    name: card.name,
    institution_type: institutionTypeOf(card.institutionType),
    icon: card.icon ?? null,
    sort_order: card.sortOrder,
    is_visible: card.isVisible,
  };
}

export const sparklineValues = (card: InstitutionCard) => card.sparkline.map((point) => point.netWorth ?? 0);
