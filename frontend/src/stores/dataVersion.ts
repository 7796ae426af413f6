// The page-wide signal that stored data changed, raised by the change-event bridge: the loads that are
// not cached queries run again at each new version.
import { create } from 'zustand';

export interface DataVersionState {
  dataVersion: number;
  invalidate: () => void;
}

export const dataVersionStore = create<DataVersionState>()((set) => ({
  dataVersion: 0,
  invalidate: () => set((state) => ({ dataVersion: state.dataVersion + 1 })),
}));
