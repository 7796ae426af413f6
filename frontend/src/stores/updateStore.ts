// A newer version the program or the help page found; null until then, cleared only by a reload.
import { create } from 'zustand';

export interface UpdateInfo {
  version: string;
  url: string;
}

interface UpdateState {
  update: UpdateInfo | null;
  setUpdate: (update: UpdateInfo | null) => void;
}

export const updateStore = create<UpdateState>()((set) => ({
  update: null,
  setUpdate: (update) => set({ update }),
}));
