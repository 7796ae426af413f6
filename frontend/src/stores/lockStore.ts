// The app lock, engaged at every page load; only the lock screen releases it.
import { create } from 'zustand';

interface LockState {
  isLocked: boolean;
  lockApp: () => void;
  unlockApp: () => void;
}

export const lockStore = create<LockState>()((set) => ({
  isLocked: true,
  lockApp: () => set({ isLocked: true }),
  unlockApp: () => set({ isLocked: false }),
}));
