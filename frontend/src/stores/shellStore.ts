// The shell's layout state; only the rail's collapsed flag is saved.
import { create } from 'zustand';
import { persist } from 'zustand/middleware';

import { isBoolean, savedStore } from './persisted';

interface ShellState {
  sidebarCollapsed: boolean;
  mobileSidebarOpen: boolean;
  paletteOpen: boolean;
  inspectorOpen: boolean;
  toggleSidebar: () => void;
  setSidebarCollapsed: (collapsed: boolean) => void;
  setMobileSidebarOpen: (open: boolean) => void;
  setPaletteOpen: (open: boolean) => void;
  setInspectorOpen: (open: boolean) => void;
}

export const shellStore = create<ShellState>()(
  persist(
    (set) => ({
      sidebarCollapsed: false,
      mobileSidebarOpen: false,
      paletteOpen: false,
      inspectorOpen: false,
      toggleSidebar: () => set((state) => ({ sidebarCollapsed: !state.sidebarCollapsed })),
      setSidebarCollapsed: (sidebarCollapsed) => set({ sidebarCollapsed }),
      setMobileSidebarOpen: (mobileSidebarOpen) => set({ mobileSidebarOpen }),
      setPaletteOpen: (paletteOpen) => set({ paletteOpen }),
      setInspectorOpen: (inspectorOpen) => set({ inspectorOpen }),
    }),
    savedStore<ShellState>('zantel-shell-storage', { sidebarCollapsed: isBoolean }),
  ),
);
