// The page kit against the real core: a relay with a fresh kovrane-bridge, the
// transport pointed at it (as a page in a browser would be), and a server on
// the private test sshd connected under a given id.
import { vi } from 'vitest';
import { WebSocket as NodeWebSocket } from 'ws';
import { startRelay, type RunningRelay } from '../relay/startRelay.mjs';
import { bridgePath, tempDataDir } from './core';
export { sudoServer } from './core';

export interface LiveCore {
  relay: RunningRelay;
  invoke: <T = unknown>(cmd: string, args?: object) => Promise<T>;
  stop(): Promise<void>;
}

/**
 * Starts the relay and points a fresh transport at it. Import the modules under
 * test after this (dynamically), so they share that transport.
 */
export async function startLiveCore(): Promise<LiveCore> {
  const data = tempDataDir();
  const relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir });
  vi.resetModules();
  vi.stubGlobal('WebSocket', NodeWebSocket);
  vi.stubGlobal('location', { hash: `#relay=${encodeURIComponent(relay.url)}` });
  const { invoke } = await import('../src/bridge/transport');
  return {
    relay,
    invoke,
    async stop() {
      await relay.stop();
      vi.unstubAllGlobals();
      data.remove();
    },
  };
}
