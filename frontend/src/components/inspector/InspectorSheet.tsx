// The filter inspector as a bottom sheet (narrow windows), with the sheet library: loaded at its first
// opening.
import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Drawer } from 'vaul';

import { useFocusReturn } from '../../hooks/useFocusReturn';
import { FilterPanel } from './FilterPanel';
import { InspectorHeading } from './InspectorHeading';

export function InspectorSheet({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { t } = useTranslation();
  const returnFocus = useFocusReturn(open);
  return (
    <Drawer.Root open={open} onOpenChange={onOpenChange}>
      <Drawer.Portal>
        <Drawer.Overlay data-testid="inspector-backdrop" className="fixed inset-0 z-50 bg-black/40 backdrop-blur-sm" />
        <Drawer.Content
          data-testid="inspector-sheet"
          onCloseAutoFocus={returnFocus}
          aria-describedby={undefined}
          className="bg-background-elevated fixed inset-x-0 bottom-0 z-50 flex max-h-[85vh] min-h-[55vh] flex-col rounded-t-2xl"
        >
          <div className="flex items-center justify-between px-4 pt-4 pb-2">
            <Drawer.Title>
              <InspectorHeading />
            </Drawer.Title>
            <Drawer.Close aria-label={t('titlebar.close')} className="hover:bg-fill-secondary rounded-full p-1">
              <X className="size-4" aria-hidden />
            </Drawer.Close>
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto p-4">
            <FilterPanel />
          </div>
        </Drawer.Content>
      </Drawer.Portal>
    </Drawer.Root>
  );
}
