// Readers over output captured from the test server (Debian 12 with the local
// test repository): kvt-hello installed, kvt-lib held, dstat unpacked but not
// configured, iftop's unpack refused (conflict), nload with an add-on.
import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { CATALOGUE } from './catalogue';
import {
  entryState,
  installedCount,
  parseRemovalPreview,
  parseScan,
  parseStatusLine,
  simulatedRemovals,
  aptErrors,
  checkAnswer,
  staleIndex,
  type EntryState,
} from './parse';

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}.txt`, import.meta.url), 'utf8');
const entry = (checkName: string) => CATALOGUE.find((candidate) => candidate.checkName === checkName)!;

describe('the catalogue', () => {
  test('has 71 entries in ten categories, yarn and pip naming real packages', () => {
    expect(CATALOGUE).toHaveLength(71);
    expect(new Set(CATALOGUE.map((e) => e.category)).size).toBe(10);
    expect(entry('yarnpkg').label).toBe('Yarn');
    expect(entry('python3-pip').name).toBe('python3-pip');
    expect(CATALOGUE.filter((e) => e.checkName === 'python3-pip').map((e) => e.label)).toEqual(['pip3', 'pip']);
    expect(entry('php8.3-fpm').name).toBe(
      'php8.3-fpm php8.3-mysql php8.3-curl php8.3-mbstring php8.3-xml php8.3-gd php8.3-zip php8.3-intl',
    );
  });
});

describe('dpkg status lines', () => {
  test.each<[string, string | null]>([
    ['ii  nginx', 'nginx'],
    ['hi  kvt-lib', 'kvt-lib'],
    ['iU  dstat', 'dstat'],
    ['ii  libc6:amd64', 'libc6'],
    ['rc  oldpkg', null],
    ['un  gone', null],
    ['garbage', null],
  ])('%s', (line, name) => {
    expect(parseStatusLine(line)?.[0] ?? null).toBe(name);
  });
});

describe('the scan', () => {
  const scan = parseScan(fixture('scan'))!;
  const states = new Map<string, EntryState>(CATALOGUE.map((e) => [e.checkName, entryState(e, scan)]));

  test.each<[string, EntryState]>([
    ['nginx', 'installed'],
    ['php8.2-fpm', 'installed'], // all eight packages installed; the state follows php8.2-fpm
    ['nload', 'installed'],
    ['dstat', 'broken'], // unpacked, never configured
    ['iftop', 'absent'], // its unpack was refused: dpkg keeps no files of it
    ['caddy', 'unavailable'], // apt has never heard of it
    ['php8.3-fpm', 'unavailable'],
    ['mysql-server', 'unavailable'],
    ['pm2', 'unavailable'], // no npm on the server
    ['curl', 'installed'],
  ])('%s is %s', (checkName, state) => {
    expect(states.get(checkName)).toBe(state);
  });

  test('a held package is installed and shown as held; the count counts entries', () => {
    const held = parseScan(fixture('scan').replace('ii  nginx\n', 'hi  nginx\n'))!;
    expect(entryState(entry('nginx'), held)).toBe('held');
    expect(installedCount(states)).toBe(CATALOGUE.filter((e) => ['installed', 'held'].includes(states.get(e.checkName)!)).length);
  });

  test('a scan cut before its end marker is no answer', () => {
    expect(parseScan(fixture('scan').replace('::END::', ''))).toBeNull();
  });
});

describe('package lists the server lacks', () => {
  // A fresh image (no lists at all), and a source added after the last update
  // (its list absent, the others read): names apt has never heard of may come
  // with the update the install runs first, so they stay installable.
  test.each<[string, Record<string, EntryState>]>([
    ['scan-no-lists', { nginx: 'installed', nload: 'absent', tmux: 'absent', caddy: 'absent' }],
    ['scan-new-source', { nginx: 'installed', nload: 'absent', tmux: 'absent', caddy: 'absent' }],
    ['scan', { nginx: 'installed', nload: 'installed', tmux: 'unavailable', caddy: 'unavailable' }],
  ])('%s', (name, expected) => {
    const scan = parseScan(fixture(name))!;
    expect(scan.indexIncomplete).toBe(name !== 'scan');
    for (const [checkName, state] of Object.entries(expected)) expect(entryState(entry(checkName), scan)).toBe(state);
  });

  test.each<[string, boolean]>([
    ['in-tmux-new-source', true], // Unable to locate package
    ['in-caddy', true],
    ['job-nload-404', true], // the archive left the mirror: apt advises an update
    ['in-iftop', false],
    ['rm-sudo', false],
  ])('%s: fresh lists could mend it: %s', (name, stale) => {
    expect(staleIndex(fixture(name))).toBe(stale);
  });
});

describe('simulations', () => {
  test('an install that would remove a package names it', () => {
    expect(simulatedRemovals(fixture('in-iftop'))).toEqual(['kvt-hello']);
    expect(aptErrors(fixture('in-caddy'))).toEqual(['E: Unable to locate package caddy']);
  });

  test.each<[string, string[], string[]]>([
    ['rm-nload', ['kvt-nload-addon', 'nload'], []],
    ['rm-sudo', ['sudo'], ['sudo']],
    ['rm-login', ['login'], ['login']], // Essential
  ])('%s', (name, removals, refused) => {
    const preview = parseRemovalPreview(fixture(name));
    expect(preview.removals).toEqual(removals);
    expect(preview.refused).toEqual(refused);
    expect(preview.error).toBeNull();
  });

  test('removing python3 names everything that depends on it', () => {
    const preview = parseRemovalPreview(fixture('rm-python3'));
    expect(preview.removals).toContain('fail2ban');
    expect(preview.removals).toContain('certbot');
    expect(preview.refused).toEqual([]);
  });

  test('the post-job check reads only its own marker lines', () => {
    expect(checkAnswer('1 welcome\nKOVRANE_PKG_ABSENT\n')).toBe(false);
    expect(checkAnswer('KOVRANE_PKG_INSTALLED')).toBe(true);
    expect(checkAnswer('1\n')).toBeNull();
  });
});
