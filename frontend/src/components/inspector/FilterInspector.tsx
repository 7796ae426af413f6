// The filters beside the content (320 px), or a bottom sheet below 768 px. Its two open flags
// (shell and filter store) always move together.
import { AnimatePresence, motion } from 'motion/react';
import { lazy, Suspense } from 'react';

import { useMediaQuery } from '../../hooks/useMediaQuery';
import { useOpenedOnce } from '../../hooks/useOpenedOnce';
import { filterStore } from '../../stores/filterStore';
import { shellStore } from '../../stores/shellStore';
import { NARROW_QUERY } from '../shell/Sidebar';
import { FilterPanel } from './FilterPanel';
import { InspectorHeading } from './InspectorHeading';

const InspectorSheet = lazy(() => import('./InspectorSheet').then((module) => ({ default: module.InspectorSheet })));

function setInspectorOpen(open: boolean) {
  shellStore.getState().setInspectorOpen(open);
  filterStore.getState().setIsFilterOpen(open);
}

export function FilterInspector() {
  const narrow = useMediaQuery(NARROW_QUERY);
  const open = shellStore((state) => state.inspectorOpen);
  const sheetOpened = useOpenedOnce(narrow && open);

  if (narrow) {
    return (
      sheetOpened && (
        <Suspense fallback={null}>
          <InspectorSheet open={open} onOpenChange={setInspectorOpen} />
        </Suspense>
      )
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
              <h2>
                <InspectorHeading />
              </h2>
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
