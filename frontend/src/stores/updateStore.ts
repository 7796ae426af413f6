// A newer version the program or the help page found; null until then, cleared only by a reload.
import { create } from 'zustand';

import type { LatestVersionInfo } from '../api/types';

interface UpdateState {
  update: LatestVersionInfo | null;
  setUpdate: (update: LatestVersionInfo | null) => void;
}

export const updateStore = create<UpdateState>()((set) => ({
  update: null,
  setUpdate: (update) => set({ update }),
}));
