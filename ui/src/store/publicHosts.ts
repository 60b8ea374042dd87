// Public endpoints that the network snippets reach from the managed server.
// They are ours to choose; the snippets are built from these names so a
// change here is the only edit needed.

/** Answers a plain HTTP request with the caller's public address and nothing else. */
export const ADDRESS_ECHO_URL = 'https://ifconfig.me';

/** A page that is up practically always, for a reachability and latency probe. */
export const WELL_KNOWN_PAGE_URL = 'https://www.google.com';

/** A domain that always resolves, for a name-resolution probe. */
export const WELL_KNOWN_DOMAIN = 'google.com';

/** A public resolver's address: a stable far end for a route trace. */
export const PUBLIC_RESOLVER_ADDRESS = '8.8.8.8';
