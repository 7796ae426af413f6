// The app lock, engaged at every page load; only the lock screen releases it. Until the first unlock
// the screens beneath are laid out but not shown, so they skip their entrance animations.
import { create } from 'zustand';

interface LockState {
  isLocked: boolean;
  // False until the page's first unlock.
  hasUnlocked: boolean;
  lockApp: () => void;
  unlockApp: () => void;
}

export const lockStore = create<LockState>()((set) => ({
  isLocked: true,
  hasUnlocked: false,
  lockApp: () => set({ isLocked: true }),
  unlockApp: () => set({ isLocked: false, hasUnlocked: true }),
}));
