// The relay itself: who gets in, whose answer goes where, events to all, and
// that the core ends with it. Real relay, real kovrane-bridge.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { get } from 'node:http';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { WebSocket } from 'ws';
import { bridgePath, keyServer, sshdEnv, tempDataDir } from '../test-support/core';
import { silentConfig, startSilentServer } from '../test-support/silentServer';
import { startRelay, type RunningRelay } from './startRelay.mjs';

// Resolves with the socket once open, or with the HTTP status that refused it.
function open(url: string, origin?: string): Promise<WebSocket | number> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url, origin === undefined ? {} : { origin });
    socket.once('open', () => resolve(socket));
    socket.once('unexpected-response', (_request, response) => resolve(response.statusCode ?? 0));
    socket.once('error', reject);
  });
}

async function connected(url: string, origin?: string): Promise<WebSocket> {
  const socket = await open(url, origin);
  if (typeof socket === 'number') throw new Error(`refused with ${socket}`);
  return socket;
}

// Collects every message a socket receives, parsed.
function inbox(socket: WebSocket): {
  messages: Record<string, unknown>[];
  next: (match: (m: Record<string, unknown>) => boolean) => Promise<Record<string, unknown>>;
} {
  const messages: Record<string, unknown>[] = [];
  const waiters: { match: (m: Record<string, unknown>) => boolean; resolve: (m: Record<string, unknown>) => void }[] = [];
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString()) as Record<string, unknown>;
    messages.push(message);
    for (const waiter of waiters.filter((w) => w.match(message))) {
      waiters.splice(waiters.indexOf(waiter), 1);
      waiter.resolve(message);
    }
  });
  return {
    messages,
    next: (match) => {
      const seen = messages.find(match);
      return seen ? Promise.resolve(seen) : new Promise((resolve) => waiters.push({ match, resolve }));
    },
  };
}

function rawStatus(port: number, rawPath: string): Promise<number | undefined> {
  return new Promise((resolve, reject) => {
    get({ host: '127.0.0.1', port, path: rawPath }, (response) => {
      response.resume();
      resolve(response.statusCode);
    }).on('error', reject);
  });
}

function childrenOf(pid: number): number[] {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((name) => {
      try {
        // The parent pid is the 2nd field after the parenthesised command name.
        const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid;
      } catch {
        return false;
      }
    })
    .map(Number);
}

describe('relay', () => {
  let relay: RunningRelay;
  let data: ReturnType<typeof tempDataDir>;

  beforeAll(async () => {
    data = tempDataDir();
    const site = path.join(data.dir, 'site');
    mkdirSync(site);
    writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>t</title>');
    writeFileSync(path.join(data.dir, 'secret.txt'), 'outside');
    relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir, staticDir: site });
  });
  afterAll(async () => {
    await relay.stop();
    data.remove();
  });

  it('listens on 127.0.0.1 and prints the page address with the socket address', () => {
    expect(relay.url).toMatch(/^ws:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64}$/);
    expect(relay.pageUrl).toBe(`http://127.0.0.1:${relay.port}/#relay=${encodeURIComponent(relay.url)}`);
  });

  it.each([
    ['no token', (url: string) => url.replace(/\?token=.*/, ''), undefined, 401],
    ['an empty token', (url: string) => url.replace(/token=.*/, 'token='), undefined, 401],
    ['a wrong token of the same length', (url: string) => url.replace(/token=./, 'token=x'), undefined, 401],
    ['the token on another path', (url: string) => url.replace('/?', '/other?'), undefined, 401],
    ['a page of another site', (url: string) => url, 'http://example.com', 403],
    ['a name rebound to this machine', (url: string) => url, 'http://attacker.test:8080', 403],
  ])('refuses %s', async (_case, change, origin, status) => {
    expect(await open(change(relay.url), origin)).toBe(status);
  });

  it.each([
    ['a tool (no origin)', undefined],
    ['the dev server', 'http://localhost:5173'],
    ['its own page', 'http://127.0.0.1:1234'],
  ])('lets in %s with the token', async (_case, origin) => {
    const socket = await connected(relay.url, origin);
    socket.close();
  });

  it('sends each answer back to its own connection under the id that page chose', async () => {
    const first = await connected(relay.url);
    const second = await connected(relay.url);
    const firstBox = inbox(first);
    const secondBox = inbox(second);
    first.send(JSON.stringify({ id: 7, cmd: 'nope', args: {} }));
    second.send(JSON.stringify({ id: 7, cmd: 'get_close_to_tray', args: {} }));
    second.send(JSON.stringify({ id: 'seven', cmd: 'get_close_to_tray' }));
    expect(await firstBox.next((m) => m.id === 7)).toEqual({ id: 7, err: 'Command nope not found' });
    expect(await secondBox.next((m) => m.id === 7)).toEqual({ id: 7, ok: true });
    expect(await secondBox.next((m) => m.id === 'seven')).toEqual({ id: 'seven', ok: true });
    expect(firstBox.messages).toHaveLength(1);
    first.close();
    second.close();
  });

  it.each([
    ['not JSON', 'hello', null],
    ['no id', JSON.stringify({ cmd: 'get_close_to_tray' }), null],
    ['no command', JSON.stringify({ id: 3 }), 3],
    ['arguments that are not an object', JSON.stringify({ id: 4, cmd: 'get_close_to_tray', args: [1] }), 4],
  ])("answers a request with %s by the core's format error", async (_case, text, id) => {
    const socket = await connected(relay.url);
    const box = inbox(socket);
    socket.send(text);
    const answer = await box.next(() => true);
    expect(answer.id).toBe(id);
    expect(answer.err).toMatch(/^요청 형식 오류: /);
    socket.close();
  });

  it('serves the built page with the policy header, and nothing outside its folder', async () => {
    const page = await fetch(`http://127.0.0.1:${relay.port}/`);
    expect(page.status).toBe(200);
    expect(page.headers.get('content-security-policy')).toContain("script-src 'self'");
    expect(page.headers.get('content-security-policy')).toContain("frame-ancestors 'none'");
    // Raw paths: fetch would tidy the dot segments away before sending.
    for (const escape of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt']) {
      expect(await rawStatus(relay.port, escape)).toBe(404);
    }
  });
});

describe('relay lifetime', () => {
  it('ends the core when it ends', async () => {
    const data = tempDataDir();
    const relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir });
    const [core] = childrenOf(relay.process.pid!);
    expect(core).toBeDefined();
    expect(readFileSync(`/proc/${core}/cmdline`, 'utf8')).toContain('kovrane-bridge');
    await relay.stop();
    expect(() => readFileSync(`/proc/${core}/cmdline`)).toThrow();
    data.remove();
  });

  it('answers what it owes and ends when the core dies', async () => {
    const silent = await startSilentServer();
    const data = tempDataDir();
    const relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir });
    try {
      const [core] = childrenOf(relay.process.pid!);
      const socket = await connected(relay.url);
      const box = inbox(socket);
      socket.send(JSON.stringify({ id: 'c', cmd: 'connect_server', args: { config: silentConfig(silent.port, 30) } }));
      await expect.poll(() => silent.accepted()).toBeGreaterThan(0);
      const exited = new Promise((resolve) => relay.process.once('exit', resolve));
      process.kill(core, 'SIGKILL');
      expect(await box.next((m) => m.id === 'c')).toEqual({ id: 'c', err: '코어 프로세스가 종료되었습니다 (SIGKILL)' });
      expect(await exited).toBe(1);
    } finally {
      await relay.stop();
      silent.close();
      data.remove();
    }
  });
});

const sshd = sshdEnv();

describe.skipIf(sshd === null)('relay events (needs KOVRANE_TEST_SSHD_ENV)', () => {
  it('sends terminal output to every connection', async () => {
    const data = tempDataDir();
    const relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir });
    const opener = await connected(relay.url);
    const watcher = await connected(relay.url);
    const openerBox = inbox(opener);
    const watcherBox = inbox(watcher);
    try {
      opener.send(
        JSON.stringify({
          id: 1,
          cmd: 'pty_open',
          args: { sessionId: 'ui-relay', config: keyServer(sshd!, 'ui-relay'), cols: 80, rows: 24 },
        }),
      );
      expect(await openerBox.next((m) => m.id === 1)).toEqual({ id: 1, ok: null });
      opener.send(
        JSON.stringify({
          id: 2,
          cmd: 'pty_write',
          args: { sessionId: 'ui-relay', data: Buffer.from('echo relay-$((6*7))\n').toString('base64') },
        }),
      );
      const decoded = (box: typeof openerBox) =>
        box.next(() =>
          box.messages
            .filter((m) => m.event === 'pty-output-ui-relay')
            .map((m) => Buffer.from(String(m.payload), 'base64').toString('utf8'))
            .join('')
            .includes('relay-42'),
        );
      await Promise.all([decoded(openerBox), decoded(watcherBox)]);
      expect(await openerBox.next((m) => m.id === 2)).toEqual({ id: 2, ok: null });
      opener.send(JSON.stringify({ id: 3, cmd: 'pty_close', args: { sessionId: 'ui-relay' } }));
      await openerBox.next((m) => m.id === 3);
    } finally {
      opener.close();
      watcher.close();
      await relay.stop();
      data.remove();
    }
  });
});
