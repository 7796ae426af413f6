// A new random (version 4) identifier in lower-case canonical form.
export const newId = (): string => crypto.randomUUID();
