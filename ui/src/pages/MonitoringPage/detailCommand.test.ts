// The detail command as the page sends it, run on the test sshd through the
// real core, and read back by the page's parsers.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawn, type ChildProcessByStdio } from 'node:child_process';
import { createInterface } from 'node:readline';
import type { Readable, Writable } from 'node:stream';
import { bridgePath, sshdEnv, tempDataDir } from '../../../test-support/core';
import { DETAIL_COMMAND, DETAIL_COMMAND_PIECES } from './detailCommand';
import { parseDetail } from './detailParsers';

describe('DETAIL_COMMAND', () => {
  it('is the 17 pieces joined by " && ", with the tab escapes left to docker and paste', () => {
    expect(DETAIL_COMMAND_PIECES).toHaveLength(19);
    expect(DETAIL_COMMAND.split(' && ')[0]).toBe("echo '::WHO::'");
    expect(DETAIL_COMMAND).toContain("--format '{{.Names}}\\t{{.Status}}\\t{{.Image}}'");
    expect(DETAIL_COMMAND).toContain("paste -d'\\t' <(echo $s) -");
    expect(DETAIL_COMMAND.endsWith("fi && echo '::END::'")).toBe(true);
  });
});

const sshd = sshdEnv();

describe.skipIf(sshd === null)('DETAIL_COMMAND on the test sshd (needs KOVRANE_TEST_SSHD_ENV)', () => {
  const waiting = new Map<number, (message: { ok?: unknown; err?: string }) => void>();
  let nextId = 1;
  let data: ReturnType<typeof tempDataDir>;
  let bridge: ChildProcessByStdio<Writable, Readable, null>;

  function call(cmd: string, args: object): Promise<unknown> {
    const id = nextId++;
    return new Promise((resolve, reject) => {
      waiting.set(id, (message) => ('err' in message ? reject(new Error(message.err)) : resolve(message.ok)));
      bridge.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    });
  }

  beforeAll(async () => {
    data = tempDataDir();
    bridge = spawn(bridgePath(), ['--data-dir', data.dir], { stdio: ['pipe', 'pipe', 'inherit'] });
    createInterface({ input: bridge.stdout }).on('line', (line) => {
      const message = JSON.parse(line);
      waiting.get(message.id)?.(message);
      waiting.delete(message.id);
    });
    await call('connect_server', {
      config: {
        id: 'mon',
        name: 'monitor',
        host: sshd!.SSHD_HOST,
        port: Number(sshd!.SSHD_PORT),
        username: sshd!.SUDO_USER,
        auth_method: { type: 'Password', password: sshd!.SUDO_PASSWORD },
        root_method: { type: 'SudoSame' },
        tags: [],
        timeout: 10,
        keepalive: 30,
      },
    });
  });

  afterAll(async () => {
    if (bridge) {
      const exited = new Promise((resolve) => bridge.once('exit', resolve));
      bridge.stdin.end();
      await exited;
    }
    data?.remove();
  });

  it('tells who is logged in and the fixed services of a host without systemd, Docker or web logs', async () => {
    const result = (await call('exec_command', { serverId: 'mon', command: DETAIL_COMMAND })) as { stdout: string };
    const detail = parseDetail(result.stdout);
    // The core's own session is on a pseudo-terminal, so it is in utmp.
    expect(detail.users).toContainEqual(expect.objectContaining({ user: sshd!.SUDO_USER, ip: '127.0.0.1' }));
    expect(detail.connections).toBeGreaterThan(0);
    // The real total, not the 50 busiest that get_processes lists.
    const listed = (await call('get_processes', { serverId: 'mon' })) as unknown[];
    expect(listed).toHaveLength(50);
    expect(detail.processTotal).toBeGreaterThanOrEqual(50);
    expect(detail.docker).toBe(false);
    expect(detail.containers).toEqual([]);
    expect(detail.services).toEqual(['nginx', 'apache2', 'mysql', 'mariadb', 'sshd'].map((name) => ({ name, active: false })));
    expect(detail.webRequests).toBeNull();
    expect(detail.webTotals).toEqual({ total: 0, unique: 0, errors: 0 });
    expect(result.stdout.trimEnd().endsWith('::END::')).toBe(true);
  });
});
