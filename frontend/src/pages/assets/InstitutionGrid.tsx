// The institution tiles, and the add tile while nothing is filtered.
import { Plus } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { assetDialogStore } from '../../stores/assetDialogStore';
import type { InstitutionTileFigures } from './holdings';
import { InstitutionTile } from './InstitutionTile';

interface InstitutionGridProps {
  cards: InstitutionTileFigures[];
  filtered: boolean;
  onOpenInstitution: (id: string) => void;
}

export function InstitutionGrid({ cards, filtered, onOpenInstitution }: InstitutionGridProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="institution-grid" className="grid grid-cols-1 gap-4 md:grid-cols-2 2xl:grid-cols-3">
      {cards.map((card) => (
        <InstitutionTile key={card.inst.id} card={card} filtered={filtered} onOpen={onOpenInstitution} />
      ))}
      {!filtered && (
        <button
          type="button"
          data-testid="add-institution-card"
          className="text-muted-foreground hover:text-foreground hover:border-primary/40 flex min-h-[180px] flex-col items-center justify-center gap-2 rounded-2xl border-2 border-dashed"
          onClick={() => assetDialogStore.getState().openAddInstitution()}
        >
          <Plus className="size-5" />
          {t('assets.addInstitution')}
        </button>
      )}
    </div>
  );
}
