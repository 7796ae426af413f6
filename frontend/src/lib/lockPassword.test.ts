import { describe, expect, it } from 'vitest';

import { itemAt } from './listItems';
import { hashLockPassword, isPlainDigest, verifyLockPassword } from './lockPassword';

// SHA-256 of "hunter2".
const HUNTER2 = 'f52fbd32b2b3b86ff88ef6c490628285f482af15ddcb29541f94bcf526a3f6c7';

describe('lock password verifier', () => {
  it('round-trips the salted form with a fresh salt each time', async () => {
    const first = await hashLockPassword('Pässwort 1');
    const second = await hashLockPassword('Pässwort 1');
    expect(first).toMatch(/^pbkdf2-sha256\$600000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/);
    expect(first).not.toBe(second);
    expect(isPlainDigest(first)).toBe(false);
    expect(await verifyLockPassword('Pässwort 1', first)).toBe(true);
    expect(await verifyLockPassword('Passwort 1', first)).toBe(false);
  });

  it('accepts the plain digest in either case', async () => {
    for (const stored of [HUNTER2, HUNTER2.toUpperCase()]) {
      expect(isPlainDigest(stored)).toBe(true);
      expect(await verifyLockPassword('hunter2', stored)).toBe(true);
      expect(await verifyLockPassword('hunter3', stored)).toBe(false);
    }
    expect(await verifyLockPassword('hunter2', HUNTER2.slice(1))).toBe(false);
  });

  it('matches nothing for an absent, empty or malformed verifier', async () => {
    const good = await hashLockPassword('pw');
    const parts = good.split('$');
    const salt = itemAt(parts, 2);
    const key = itemAt(parts, 3);
    const shortSalt = btoa('0123456789abcde');
    const cases = [
      null,
      undefined,
      '',
      `pbkdf2-sha1$600000$${salt}$${key}`,
      `pbkdf2-sha256$599999$${salt}$${key}`,
      `pbkdf2-sha256$10000001$${salt}$${key}`,
      `pbkdf2-sha256$0600000$${salt}$${key}`,
      `pbkdf2-sha256$600000$${shortSalt}$${key}`,
      `pbkdf2-sha256$600000$${salt}$${key.slice(0, -4)}`,
      `pbkdf2-sha256$600000$${salt}$${key}$extra`,
      `pbkdf2-sha256$600000$${salt}$!${key.slice(1)}`,
    ];
    for (const stored of cases) expect(await verifyLockPassword('pw', stored), String(stored)).toBe(false);
  });
});
