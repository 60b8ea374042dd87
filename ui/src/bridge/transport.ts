// The UI's only road to the native core. Inside the desktop program calls go
// over the page's QWebChannel; in a plain browser they go over the relay's
// WebSocket. Which one is decided here, once, on first use.
import type { Backend } from './messages';
import { createWebChannelBackend, hasWebChannel } from './webChannel';
import { createRelayBackend, relayUrlFromPage } from './relaySocket';

type Handler = (payload: unknown) => void;

const handlers = new Map<string, Set<Handler>>();
let backend: Backend | undefined;

function deliver(name: string, payload: unknown): void {
  const listeners = handlers.get(name);
  if (!listeners) return;
  // A copy: a handler may unlisten (itself or others) while we walk the set.
  for (const handler of [...listeners]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`event handler for ${name} failed`, error);
    }
  }
}

function current(): Backend {
  backend ??= hasWebChannel() ? createWebChannelBackend(deliver) : createRelayBackend(relayUrlFromPage(), deliver, () => handlers.size > 0);
  return backend;
}

/** True inside the desktop program, false in a plain browser (dev and tests). */
export function isDesktopApp(): boolean {
  return hasWebChannel();
}

/** Runs a core command; rejects with the core's error string. */
export function invoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  return current().call(cmd, args) as Promise<T>;
}

/** Calls `handler` with the payload of every event `name`; returns the unlisten function. */
export function listen<P = unknown>(name: string, handler: (payload: P) => void): () => void {
  const wrapped = handler as Handler;
  let listeners = handlers.get(name);
  if (!listeners) {
    listeners = new Set();
    handlers.set(name, listeners);
  }
  listeners.add(wrapped);
  current().wantEvents();
  return () => {
    const set = handlers.get(name);
    if (!set) return;
    set.delete(wrapped);
    if (set.size === 0) handlers.delete(name);
  };
}
