// The transport's browser path against a real relay and a real kovrane-bridge.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { WebSocket as NodeWebSocket } from 'ws';
import { startRelay, type RunningRelay } from '../../relay/startRelay.mjs';
import { bridgePath, keyServer, sshdEnv, tempDataDir } from '../../test-support/core';
import { silentConfig, startSilentServer, type SilentServer } from '../../test-support/silentServer';

type Transport = typeof import('./transport');

// A fresh module per page: the transport picks its backend once, on first use.
async function pageWithRelay(url: string | null): Promise<Transport> {
  vi.resetModules();
  vi.stubGlobal('WebSocket', NodeWebSocket);
  vi.stubGlobal('location', { hash: url === null ? '' : `#relay=${encodeURIComponent(url)}` });
  return import('./transport');
}

describe('transport through the relay', () => {
  let relay: RunningRelay;
  let data: ReturnType<typeof tempDataDir>;

  beforeAll(async () => {
    data = tempDataDir();
    relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir });
  });
  afterAll(async () => {
    await relay.stop();
    data.remove();
  });
  afterEach(() => vi.unstubAllGlobals());

  it('answers a core command', async () => {
    const { invoke, isDesktopApp } = await pageWithRelay(relay.url);
    expect(isDesktopApp()).toBe(false);
    await expect(invoke<boolean>('get_close_to_tray')).resolves.toBe(true);
  });

  it('keeps calls made side by side apart', async () => {
    const { invoke } = await pageWithRelay(relay.url);
    const [first, unknown, second] = await Promise.allSettled([
      invoke('get_close_to_tray'),
      invoke('nope'),
      invoke('is_connected', { serverId: 'none' }),
    ]);
    expect(first).toEqual({ status: 'fulfilled', value: true });
    expect(unknown).toEqual({ status: 'rejected', reason: 'Command nope not found' });
    expect(second).toEqual({ status: 'fulfilled', value: false });
  });

  it.each([
    ['an unknown command', 'nope', {}, 'Command nope not found'],
    ['missing arguments', 'set_close_to_tray', {}, 'invalid args `enabled` for command `set_close_to_tray`'],
    ['an argument of the wrong type', 'set_close_to_tray', { enabled: 'yes' }, 'invalid args `enabled` for command `set_close_to_tray`'],
  ])('rejects %s with the core error string', async (_case, cmd, args, error) => {
    const { invoke } = await pageWithRelay(relay.url);
    const reason = await invoke(cmd, args).then(
      () => 'resolved',
      (e: unknown) => e,
    );
    expect(typeof reason).toBe('string');
    expect(reason as string).toContain(error);
  });

  it('is refused with a wrong token, and does not repeat the token', async () => {
    const wrong = relay.url.replace(relay.token, '0'.repeat(relay.token.length));
    const { invoke } = await pageWithRelay(wrong);
    const reason = await invoke('get_close_to_tray').catch((e: unknown) => e);
    expect(reason).toBe(`릴레이에 연결할 수 없습니다 (127.0.0.1:${relay.port})`);
    expect(reason).not.toContain('0'.repeat(8));
  });

  it('says where the relay address goes when the page has none', async () => {
    const { invoke } = await pageWithRelay(null);
    await expect(invoke('get_close_to_tray')).rejects.toMatch(/^릴레이 주소가 없습니다/);
  });
});

describe('transport when the relay goes away', () => {
  let silent: SilentServer;
  beforeAll(async () => {
    silent = await startSilentServer();
  });
  afterAll(() => silent.close());
  afterEach(() => vi.unstubAllGlobals());

  it('rejects a call in flight with a Korean message naming the command', async () => {
    const data = tempDataDir();
    const relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir });
    try {
      const { invoke } = await pageWithRelay(relay.url);
      await invoke('get_close_to_tray');
      const pending = invoke('connect_server', { config: silentConfig(silent.port) }).catch((e: unknown) => e);
      await vi.waitFor(() => expect(silent.accepted()).toBeGreaterThan(0));
      const stopped = relay.stop();
      await expect(pending).resolves.toBe('릴레이 연결이 끊어져 connect_server 명령의 응답을 받지 못했습니다');
      await stopped;
    } finally {
      await relay.stop();
      data.remove();
    }
  });
});

const sshd = sshdEnv();

describe.skipIf(sshd === null)('transport events (needs KOVRANE_TEST_SSHD_ENV)', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('hands terminal output to its listeners until they unlisten', async () => {
    const data = tempDataDir();
    const relay = await startRelay({ bridgePath: bridgePath(), dataDir: data.dir });
    try {
      const { invoke, listen } = await pageWithRelay(relay.url);
      const chunks: string[] = [];
      const everything: string[] = [];
      const others: unknown[] = [];
      const text = (payload: string) => Buffer.from(payload, 'base64').toString();
      const unlisten = listen<string>('pty-output-ui-t', (payload) => chunks.push(text(payload)));
      listen<string>('pty-output-ui-t', (payload) => everything.push(text(payload)));
      listen('pty-output-someone-else', (payload) => others.push(payload));
      await invoke('pty_open', { sessionId: 'ui-t', config: keyServer(sshd!, 'ui-t'), cols: 80, rows: 24 });
      await invoke('pty_write', { sessionId: 'ui-t', data: Buffer.from('echo ui-$((6*7))\n').toString('base64') });
      await vi.waitFor(() => expect(chunks.join('')).toContain('ui-42'), { timeout: 10_000 });

      unlisten();
      const heard = chunks.length;
      await invoke('pty_write', { sessionId: 'ui-t', data: Buffer.from('echo after-$((6*7))\n').toString('base64') });
      // The listener still in place hears the new output; the removed one does not.
      await vi.waitFor(() => expect(everything.join('')).toContain('after-42'), { timeout: 10_000 });
      expect(chunks).toHaveLength(heard);
      await invoke('pty_close', { sessionId: 'ui-t' });
      expect(others).toEqual([]);
    } finally {
      await relay.stop();
      data.remove();
    }
  });
});
