// The rail (collapsed below 1024 px), or below 768 px a menu button and a sheet sliding in.
import { AnimatePresence, motion } from 'motion/react';

import { useMediaQuery } from '../../hooks/useMediaQuery';
import { useModalFocus } from '../../hooks/useModalFocus';
import { shellStore } from '../../stores/shellStore';
import { SidebarPanel } from './SidebarPanel';

export const NARROW_QUERY = '(max-width: 767px)';
const MEDIUM_QUERY = '(max-width: 1023px)';

export function Sidebar() {
  const narrow = useMediaQuery(NARROW_QUERY);
  const medium = useMediaQuery(MEDIUM_QUERY);
  const sidebarCollapsed = shellStore((state) => state.sidebarCollapsed);
  const mobileOpen = shellStore((state) => state.mobileSidebarOpen);
  const setMobileOpen = shellStore((state) => state.setMobileSidebarOpen);
  // The sheet keeps the focus while open and hands it back to the menu button.
  const sheet = useModalFocus<HTMLElement>(narrow && mobileOpen, null, { onEscape: () => setMobileOpen(false) });

  if (narrow) {
    return (
      <>
        <button
          type="button"
          aria-label="menu"
          data-testid="sidebar-mobile-trigger"
          onClick={() => setMobileOpen(true)}
          className="hover:bg-fill-secondary fixed top-2 left-2.5 z-40 flex size-7 items-center justify-center rounded-md"
        >
          <svg viewBox="0 0 16 16" className="size-4" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden>
            <path d="M2 4h12M2 8h12M2 12h12" strokeLinecap="round" />
          </svg>
        </button>
        <AnimatePresence>
          {mobileOpen && (
            <div key="mobile-sheet" className="fixed inset-0 z-50" data-testid="sidebar-mobile-sheet">
              <motion.div
                className="absolute inset-0 bg-black/40"
                initial={{ opacity: 0 }}
                animate={{ opacity: 1 }}
                exit={{ opacity: 0 }}
                onClick={() => setMobileOpen(false)}
              />
              <motion.aside
                ref={sheet}
                tabIndex={-1}
                className="bg-background-sidebar outline-none absolute inset-y-0 left-0 w-[280px] shadow-xl"
                initial={{ x: '-100%' }}
                animate={{ x: 0 }}
                exit={{ x: '-100%' }}
                transition={{ type: 'spring', stiffness: 420, damping: 34 }}
              >
                <SidebarPanel collapsed={false} mobileSheet onNavigate={() => setMobileOpen(false)} />
              </motion.aside>
            </div>
          )}
        </AnimatePresence>
      </>
    );
  }

  const collapsed = sidebarCollapsed || medium;
  return (
    <aside
      data-testid="sidebar"
      data-collapsed={collapsed}
      className="bg-background-sidebar relative z-30 h-full shrink-0 border-r border-separator"
      style={{ width: collapsed ? 76 : 208, transition: 'width 250ms cubic-bezier(0.16, 1, 0.3, 1)' }}
    >
      <SidebarPanel collapsed={collapsed} />
    </aside>
  );
}
