// The filters beside the content (320 px), or a bottom sheet below 768 px. Its two open flags
// (shell and filter store) always move together.
import { Filter, X } from 'lucide-react';
import { AnimatePresence, motion } from 'motion/react';
import { useTranslation } from 'react-i18next';
import { Drawer } from 'vaul';

import { useMediaQuery } from '../../hooks/useMediaQuery';
import { filterStore } from '../../stores/filterStore';
import { shellStore } from '../../stores/shellStore';
import { NARROW_QUERY } from '../shell/Sidebar';
import { FilterPanel } from './FilterPanel';

function setInspectorOpen(open: boolean) {
  shellStore.getState().setInspectorOpen(open);
  filterStore.getState().setIsFilterOpen(open);
}

function Heading() {
  const { t } = useTranslation();
  return (
    <span className="text-headline flex items-center gap-2">
      <Filter className="size-4" aria-hidden />
      {t('shell.inspector.title')}
    </span>
  );
}

export function FilterInspector() {
  const { t } = useTranslation();
  const narrow = useMediaQuery(NARROW_QUERY);
  const open = shellStore((state) => state.inspectorOpen);

  if (narrow) {
    return (
      <Drawer.Root open={open} onOpenChange={setInspectorOpen}>
        <Drawer.Portal>
          <Drawer.Overlay
            data-testid="inspector-backdrop"
            className="fixed inset-0 z-50 bg-black/40 backdrop-blur-sm"
          />
          <Drawer.Content
            data-testid="inspector-sheet"
            aria-describedby={undefined}
            className="bg-background-elevated fixed inset-x-0 bottom-0 z-50 flex max-h-[85vh] min-h-[55vh] flex-col rounded-t-2xl"
          >
            <div className="flex items-center justify-between px-4 pt-4 pb-2">
              <Drawer.Title>
                <Heading />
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

  return (
    <AnimatePresence initial={false}>
      {open && (
        <motion.aside
          data-testid="inspector"
          className="border-separator relative z-20 h-full shrink-0 overflow-hidden border-l"
          initial={{ width: 0, opacity: 0 }}
          animate={{ width: 320, opacity: 1 }}
          exit={{ width: 0, opacity: 0 }}
          transition={{ type: 'spring', stiffness: 420, damping: 32, mass: 0.8 }}
        >
          <div className="flex h-full w-80 flex-col">
            <div className="border-separator flex h-11 shrink-0 items-center border-b px-4">
              <Heading />
            </div>
            <div className="min-h-0 flex-1 overflow-y-auto p-4">
              <FilterPanel />
            </div>
          </div>
        </motion.aside>
      )}
    </AnimatePresence>
  );
}
