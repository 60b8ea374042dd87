// npm run dev: the page's address carries the relay's token, which grants
// every command of the core. It must reach the operator's terminal only,
// never a command line, where every local user can read it in /proc.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';
import { bridgePath, tempDataDir } from '../test-support/core';

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function commandLines(): string[] {
  const lines: string[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      lines.push(readFileSync(`/proc/${name}/cmdline`, 'utf8').replaceAll('\0', ' '));
    } catch {
      // Gone meanwhile.
    }
  }
  return lines;
}

describe('npm run dev', () => {
  const data = tempDataDir();
  const folder = mkdtempSync(path.join(os.tmpdir(), 'kovrane-dev-open-'));
  let dev: ChildProcess | null = null;

  afterAll(async () => {
    if (dev && dev.exitCode === null) {
      const ended = new Promise((resolve) => dev!.once('exit', resolve));
      dev.kill('SIGTERM');
      await ended;
    }
    data.remove();
    rmSync(folder, { recursive: true, force: true });
  });

  it('prints the page address with the token and hands it to no other program', async () => {
    // Any browser opener the dev server might call records its arguments here.
    const opener = path.join(folder, 'opener.sh');
    const opened = path.join(folder, 'opened');
    writeFileSync(opener, `#!/bin/sh\necho "$@" >> '${opened}'\n`, { mode: 0o755 });
    dev = spawn(process.execPath, ['scripts/dev.mjs'], {
      cwd: uiRoot,
      env: { ...process.env, KOVRANE_BRIDGE: bridgePath(), KOVRANE_DATA_DIR: data.dir, BROWSER: opener },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const address = await new Promise<string>((resolve, reject) => {
      dev!.once('exit', (code) => reject(new Error(`dev script ended (exit code ${code})`)));
      createInterface({ input: dev!.stdout! }).on('line', (line) => {
        const found = /(http:\/\/127\.0\.0\.1:\d+\/#relay=\S+)/.exec(line);
        if (found) resolve(found[1]);
      });
    });
    const relay = decodeURIComponent(new URL(address).hash.slice('#relay='.length));
    const token = new URL(relay).searchParams.get('token');
    expect(token).toMatch(/^[0-9a-f]{64}$/);

    // Long enough for an opener started with the dev server to have run.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    expect(existsSync(opened)).toBe(false);
    expect(commandLines().filter((line) => line.includes(token!))).toEqual([]);
  });
});
