// Privacy mode: money amounts show "****" in place of their digits.
import { create } from 'zustand';
import { persist } from 'zustand/middleware';

import { isBoolean, savedStore } from './persisted';

interface PrivacyState {
  privacyMode: boolean;
  togglePrivacyMode: () => void;
  setPrivacyMode: (on: boolean) => void;
}

export const privacyStore = create<PrivacyState>()(
  persist(
    (set) => ({
      privacyMode: false,
      togglePrivacyMode: () => set((state) => ({ privacyMode: !state.privacyMode })),
      setPrivacyMode: (privacyMode) => set({ privacyMode }),
    }),
    savedStore<PrivacyState>('zantel-privacy-storage', { privacyMode: isBoolean }),
  ),
);
