import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { BACKUP_DIR, dnsCommand } from './commands';

// The DNS change run under dash against a resolv.conf and a backup folder of the test's own.
describe('the DNS change', () => {
  let dir: string;
  let resolv: string;
  const change = (servers: string[]) => {
    const command = dnsCommand(servers).replaceAll('/etc/resolv.conf', resolv).replaceAll(BACKUP_DIR, path.join(dir, 'backups'));
    return execFileSync('dash', ['-c', `${command}\necho "rc=$?"`]).toString();
  };
  beforeEach(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'kv-dns-'));
    resolv = path.join(dir, 'resolv.conf');
  });
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  it('replaces only the nameserver lines', () => {
    writeFileSync(resolv, 'search example.org\nnameserver 10.0.0.1\nnameserver 10.0.0.2\noptions rotate\n');
    expect(change(['1.1.1.1', '8.8.8.8'])).toContain('rc=0');
    expect(readFileSync(resolv, 'utf8')).toBe('search example.org\nnameserver 1.1.1.1\nnameserver 8.8.8.8\noptions rotate\n');
  });

  it('makes a missing file with the servers, never an empty one', () => {
    expect(change(['9.9.9.9'])).toContain('rc=0');
    expect(readFileSync(resolv, 'utf8')).toBe('nameserver 9.9.9.9\n');
  });
});
