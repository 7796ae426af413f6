// Per-session state in session storage: it survives the reloads the settings screens trigger and is
// gone after a restart. The theme starts from the local "zantel-theme" (a restart keeps it); within
// a session the session's copy is laid over it.
import { create } from 'zustand';
import { persist } from 'zustand/middleware';

import { isBoolean, isOneOf, readText, savedStore } from './persisted';

export type Theme = 'light' | 'dark' | 'system';

const THEME_KEY = 'zantel-theme';
const isTheme = isOneOf<Theme>('light', 'dark', 'system');

interface AppSessionState {
  theme: Theme;
  isSandboxMode: boolean;
  setTheme: (theme: Theme) => void;
  setSandboxMode: (on: boolean) => void;
}

function storedTheme(): Theme {
  const text = readText(localStorage, THEME_KEY);
  return isTheme(text) ? text : 'system';
}

export const appSessionStore = create<AppSessionState>()(
  persist(
    (set) => ({
      theme: storedTheme(),
      isSandboxMode: false,
      setTheme: (theme) => {
        try {
          localStorage.setItem(THEME_KEY, theme);
        } catch {
          // storage refused: the session's copy still holds it
        }
        set({ theme });
      },
      setSandboxMode: (isSandboxMode) => set({ isSandboxMode }),
    }),
    savedStore<AppSessionState>(
      'zantel-app-storage',
      { theme: isTheme, isSandboxMode: isBoolean },
      () => sessionStorage,
    ),
  ),
);
