// What the tests need of the real core and the private test sshd.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

/** KOVRANE_BRIDGE, or the project's own build. */
export function bridgePath(): string {
  const bridge = process.env.KOVRANE_BRIDGE ?? path.resolve(uiRoot, '../build/bin/kovrane-bridge');
  if (!existsSync(bridge)) throw new Error(`kovrane-bridge not found at ${bridge}: build the core first or set KOVRANE_BRIDGE`);
  return bridge;
}

/** A fresh known-hosts folder, removed by the returned function. */
export function tempDataDir(): { dir: string; remove: () => void } {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'kovrane-ui-test-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

function readEnvFile(file: string | undefined): Record<string, string> | null {
  if (!file) return null;
  const values: Record<string, string> = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) values[line.slice(0, at)] = line.slice(at + 1);
  }
  return values;
}

/** The KEY=VALUE file named by KOVRANE_TEST_SSHD_ENV, or null when no sshd was started. */
export function sshdEnv(): Record<string, string> | null {
  return readEnvFile(process.env.KOVRANE_TEST_SSHD_ENV);
}

/** The test server's env file (same keys as the sshd's) named by KOVRANE_TESTHOST_ENV, or null. */
export function testhostEnv(): Record<string, string> | null {
  return readEnvFile(process.env.KOVRANE_TESTHOST_ENV);
}

function testServer(env: Record<string, string>, id: string, login: object): object {
  return {
    id,
    name: `test ${id}`,
    host: env.SSHD_HOST,
    port: Number(env.SSHD_PORT),
    group: null,
    tags: [],
    timeout: 10,
    keepalive: 30,
    ...login,
  };
}

/** A ServerConfig that logs in to the test sshd with the ed25519 key. */
export function keyServer(env: Record<string, string>, id: string): object {
  return testServer(env, id, {
    username: env.KEY_USER,
    auth_method: { type: 'KeyFile', path: env.KEY_ED25519 },
    root_method: { type: 'None' },
  });
}

/** A ServerConfig of the sudo user (sudo asks for the login password); the test server has the same accounts. */
export function sudoServer(env: Record<string, string>, id: string): object {
  return testServer(env, id, {
    username: env.SUDO_USER,
    auth_method: { type: 'Password', password: env.SUDO_PASSWORD },
    root_method: { type: 'SudoSame' },
  });
}
