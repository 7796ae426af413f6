// The app-lock password verifier kept in the settings' `app_lock_password`:
//   "pbkdf2-sha256$<iterations>$<salt>$<key>"  (salt 16 bytes, key 32 bytes, both standard base64)
// PBKDF2-HMAC-SHA-256 over the UTF-8 password. A settings file may still hold the older form, the
// bare SHA-256 digest of the password as 64 hex digits (either case); it is accepted, and callers
// replace it with the salted form after a successful check (see isPlainDigest).
//
// The salted text is read strictly: an edited file with another scheme, an iteration count outside
// [600,000, 10,000,000] (too low is weak, too high would stall the unlock) or wrong lengths matches
// no password.

const SCHEME = 'pbkdf2-sha256';
const ITERATIONS = 600_000;
const MAX_ITERATIONS = 10_000_000;
const SALT_BYTES = 16;
const KEY_BYTES = 32;

const PLAIN_DIGEST = /^[0-9a-f]{64}$/i;

const utf8 = (text: string) => new TextEncoder().encode(text);

function toBase64(bytes: Uint8Array): string {
  return btoa(String.fromCharCode(...bytes));
}

function fromBase64(text: string): Uint8Array | null {
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(text) || text.length % 4 !== 0) return null;
  try {
    return Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
  } catch {
    return null;
  }
}

// Compares every byte, without leaving early at the first difference.
function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  let difference = a.length ^ b.length;
  for (let i = 0; i < Math.max(a.length, b.length); i++) difference |= (a[i] ?? 0) ^ (b[i] ?? 0);
  return difference === 0;
}

async function derive(password: string, salt: Uint8Array, iterations: number): Promise<Uint8Array> {
  const material = await crypto.subtle.importKey('raw', utf8(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations },
    material,
    KEY_BYTES * 8,
  );
  return new Uint8Array(bits);
}

function parseSalted(stored: string): { iterations: number; salt: Uint8Array; key: Uint8Array } | null {
  const parts = stored.split('$');
  const [scheme, count = '', saltText = '', keyText = ''] = parts;
  if (parts.length !== 4 || scheme !== SCHEME || !/^[1-9]\d{0,7}$/.test(count)) return null;
  const iterations = Number(count);
  if (iterations < ITERATIONS || iterations > MAX_ITERATIONS) return null;
  const salt = fromBase64(saltText);
  const key = fromBase64(keyText);
  if (salt?.length !== SALT_BYTES || key?.length !== KEY_BYTES) return null;
  return { iterations, salt, key };
}

export const isPlainDigest = (stored: string | null | undefined): boolean => PLAIN_DIGEST.test(stored ?? '');

export async function hashLockPassword(password: string): Promise<string> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const key = await derive(password, salt, ITERATIONS);
  return `${SCHEME}$${ITERATIONS}$${toBase64(salt)}$${toBase64(key)}`;
}

export async function verifyLockPassword(password: string, stored: string | null | undefined): Promise<boolean> {
  if (!stored) return false;
  if (isPlainDigest(stored)) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', utf8(password)));
    const expected = Uint8Array.from(stored.match(/../g)!, (pair) => parseInt(pair, 16));
    return sameBytes(digest, expected);
  }
  const salted = parseSalted(stored);
  if (!salted) return false;
  return sameBytes(await derive(password, salted.salt, salted.iterations), salted.key);
}
