// A TCP listener that accepts and never says a word: an SSH connect to it
// waits until its time limit, which keeps a core command in flight.
import { createServer, type Socket } from 'node:net';

export interface SilentServer {
  port: number;
  accepted: () => number;
  close: () => void;
}

export async function startSilentServer(): Promise<SilentServer> {
  const held: Socket[] = [];
  const server = createServer((socket) => held.push(socket));
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: (server.address() as { port: number }).port,
    accepted: () => held.length,
    close: () => {
      for (const socket of held) socket.destroy();
      server.close();
    },
  };
}

/** A ServerConfig whose connect hangs on `port` for `timeout` seconds. */
export function silentConfig(port: number, timeout = 3): object {
  return {
    id: 'silent',
    name: 'silent',
    host: '127.0.0.1',
    port,
    username: 'nobody',
    auth_method: { type: 'Password', password: 'x' },
    root_method: { type: 'None' },
    group: null,
    tags: [],
    timeout,
    keepalive: 0,
  };
}
