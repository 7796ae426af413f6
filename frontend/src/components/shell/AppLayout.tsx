// The frame around every screen: sidebar, top bar, the scrolling content area with the routed
// page, the filter inspector at its right, and the command palette.
import { motion } from 'motion/react';
import { lazy, Suspense, useEffect } from 'react';
import { Outlet, useLocation } from 'react-router';

import { useGlobalShortcuts } from '../../hooks/useGlobalShortcuts';
import { useOpenedOnce } from '../../hooks/useOpenedOnce';
import { currencyStore } from '../../stores/currencyStore';
import { lockStore } from '../../stores/lockStore';
import { shellStore } from '../../stores/shellStore';
import { FilterInspector } from '../inspector/FilterInspector';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';

export const MAIN_SCROLL_ID = 'main-scroll-container';

// Closed at start, and its code (with the palette's component library) comes at its first opening.
const CommandPalette = lazy(() =>
  import('../palette/CommandPalette').then((module) => ({ default: module.CommandPalette })),
);

export function AppLayout() {
  const { pathname } = useLocation();
  // Beneath the page-load lock the first screen stands at once: nobody would see it come in.
  const shown = lockStore((state) => state.hasUnlocked);
  const paletteOpened = useOpenedOnce(shellStore((state) => state.paletteOpen));
  useGlobalShortcuts();
  useEffect(() => {
    void currencyStore.getState().fetchBaseCurrency();
  }, []);

  return (
    <div className="bg-background text-foreground flex h-screen w-full overflow-hidden">
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <TopBar />
        <div className="flex min-h-0 flex-1">
          <main id={MAIN_SCROLL_ID} className="min-w-0 flex-1 overflow-y-auto px-4 py-6 sm:px-6 lg:px-10">
            {/* A screen's chunk loads on its first visit. The router navigates in a transition, so
                the screen shown stays until the next one can render; a boundary inside the keyed
                screen would be new at each visit, show its empty fallback and then hold the screen
                back for React's reveal throttle (300 ms after a fallback). */}
            <Suspense fallback={null}>
              <motion.div
                key={pathname}
                initial={shown && { opacity: 0, y: 12 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ duration: 0.4, ease: [0.16, 1, 0.3, 1] }}
              >
                <Outlet />
              </motion.div>
            </Suspense>
          </main>
          <FilterInspector />
        </div>
      </div>
      {paletteOpened && (
        <Suspense fallback={null}>
          <CommandPalette />
        </Suspense>
      )}
    </div>
  );
}
