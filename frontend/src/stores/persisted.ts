// Saved stores: the JSON text {"state": <saved fields>, "version": 0} under one storage key, read
// synchronously when the store is created (so before the first render) and written after every
// change. Text that does not parse, or another version, leaves the defaults (the store library
// reports the version mismatch on the console). A saved field is laid over its default only when it
// passes its check, so a hand-edited value cannot put a wrong type into a store.
import { createJSONStorage, type PersistOptions } from 'zustand/middleware';

export type FieldChecks<S> = { [K in keyof S]?: (value: unknown) => boolean };

export const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
export const isOneOf =
  <T extends string>(...allowed: readonly T[]) =>
  (value: unknown): value is T =>
    typeof value === 'string' && (allowed as readonly string[]).includes(value);

// The fields of `stored` that pass their checks; nothing when `stored` is not an object.
export function checkedFields<S>(stored: unknown, checks: FieldChecks<S>): Partial<S> {
  if (typeof stored !== 'object' || stored === null) return {};
  const fields: Partial<S> = {};
  for (const key of Object.keys(checks) as (keyof S)[]) {
    const value = (stored as Record<string, unknown>)[key as string];
    if (value !== undefined && checks[key]?.(value)) fields[key] = value as S[keyof S];
  }
  return fields;
}

// Persist options saving exactly the checked fields under `name`, in local storage unless the
// session's is given.
export function savedStore<S>(
  name: string,
  checks: FieldChecks<S>,
  storage: () => Storage = () => localStorage,
): PersistOptions<S, Partial<S>> {
  const saved = Object.keys(checks) as (keyof S)[];
  return {
    name,
    version: 0,
    storage: createJSONStorage<Partial<S>>(storage),
    partialize: (state) => Object.fromEntries(saved.map((key) => [key, state[key]])) as Partial<S>,
    merge: (stored, current) => ({ ...current, ...checkedFields(stored, checks) }),
  };
}

// A bare-text key (no JSON): its value, or null when absent or unreadable.
export function readText(storage: Storage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}
