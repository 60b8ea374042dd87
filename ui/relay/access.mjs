// Who may use the relay: whoever shows this run's token, from no page or
// from a page on this machine.
import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';

export function newToken() {
  return randomBytes(32).toString('hex');
}

// Digests first: equal lengths for timingSafeEqual, and no early exit that
// would tell a guesser how much of the token was right.
export function tokenMatches(expected, given) {
  if (typeof given !== 'string') return false;
  const a = createHash('sha256').update(expected).digest();
  const b = createHash('sha256').update(given).digest();
  return timingSafeEqual(a, b);
}

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

// Browsers always send Origin; tools and tests send none. A page from
// elsewhere (or a name rebound to 127.0.0.1) is never let in.
export function originAllowed(origin) {
  if (origin === undefined) return true;
  try {
    const url = new URL(origin);
    return (url.protocol === 'http:' || url.protocol === 'https:') && LOOPBACK.has(url.hostname);
  } catch {
    return false;
  }
}
