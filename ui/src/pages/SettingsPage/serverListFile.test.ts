import { describe, expect, it } from 'vitest';
import type { ServerRecord } from '../../store/types';
import { exportFileName, exportText, planImport } from './serverListFile';

function record(id: string, overrides: Partial<ServerRecord> = {}): ServerRecord {
  return {
    id,
    name: `server ${id}`,
    host: '192.0.2.10',
    port: 22,
    username: 'admin',
    auth_method: { type: 'Password', password: 'login-secret' },
    root_method: { type: 'SudoSame' },
    tags: ['web'],
    timeout: 10,
    keepalive: 30,
    ...overrides,
  };
}

describe('exportFileName', () => {
  it.each([
    ['2026-03-09T12:00:00Z', 'velstrom-servers-2026-03-09.json'],
    // Late evening west of Greenwich is already the next day in UTC.
    ['2026-03-09T23:30:00-05:00', 'velstrom-servers-2026-03-10.json'],
    ['2026-12-31T23:59:59.999Z', 'velstrom-servers-2026-12-31.json'],
  ])('%s gives %s', (instant, name) => {
    expect(exportFileName(new Date(instant))).toBe(name);
  });
});

describe('exportText', () => {
  it('blanks exactly the secrets a record has and keeps everything else', () => {
    const servers = [
      record('a', {
        auth_method: { type: 'Both', password: 'pw', path: '/home/me/.ssh/id_ed25519', passphrase: 'phrase' },
        root_method: { type: 'SudoPassword', password: 'root-pw' },
        db_user: 'dba',
        db_password: 'db-pw',
        db_use_socket: false,
        color: '#22c55e',
        group: 'kept as held',
      }),
      record('b', { auth_method: { type: 'KeyFile', path: '/keys/b' }, root_method: { type: 'None' } }),
      record('c', { root_method: { type: 'Su', password: 'su-pw' } }),
    ];
    const text = exportText(servers);
    expect(text).toContain('\n  {\n    "id": "a",');
    expect(JSON.parse(text)).toEqual([
      {
        ...servers[0],
        auth_method: { type: 'Both', password: '', path: '/home/me/.ssh/id_ed25519', passphrase: '' },
        root_method: { type: 'SudoPassword', password: '' },
        db_password: '',
      },
      // No member is invented where the record had none.
      servers[1],
      { ...servers[2], auth_method: { type: 'Password', password: '' }, root_method: { type: 'Su', password: '' } },
    ]);
    expect(text).not.toMatch(/"(pw|phrase|login-secret|root-pw|db-pw|su-pw)"/);
  });

  it('leaves the held records untouched', () => {
    const held = record('a', { db_password: 'db-pw' });
    exportText([held]);
    expect(held.db_password).toBe('db-pw');
    expect(held.auth_method).toEqual({ type: 'Password', password: 'login-secret' });
  });
});

describe('planImport', () => {
  const a = record('a');
  const b = record('b');

  it.each([
    ['not JSON', '{"id": ', [], { ok: false }],
    ['JSON that is no array', JSON.stringify({ servers: [a] }), [], { ok: false }],
    ['an empty array', '[]', [], { ok: true, records: [] }],
    ['new records in file order', JSON.stringify([b, a]), [], { ok: true, records: [b, a] }],
    ['a record already in the list', JSON.stringify([a, b]), ['a'], { ok: true, records: [b] }],
    ['the same record twice', JSON.stringify([a, a]), [], { ok: true, records: [a] }],
    ['the exported list of the same servers', exportText([a, b]), ['a', 'b'], { ok: true, records: [] }],
    ['an element without host', JSON.stringify([{ ...a, host: undefined }, b]), [], { ok: true, records: [b] }],
    [
      'an empty host or id',
      JSON.stringify([
        { ...a, host: '' },
        { ...b, id: '' },
      ]),
      [],
      { ok: true, records: [] },
    ],
    ['elements that are no records', JSON.stringify([null, 7, 'x', [a], a]), [], { ok: true, records: [a] }],
    // Secrets in clear come in as they are; the store moves them to the credential store.
    [
      'a record with clear secrets',
      JSON.stringify([record('s', { db_password: 'x' })]),
      [],
      { ok: true, records: [record('s', { db_password: 'x' })] },
    ],
  ])('%s', (_, fileText, known, plan) => {
    expect(planImport(fileText, known)).toEqual(plan);
  });

  it('keeps unknown members of an imported record', () => {
    const plan = planImport(JSON.stringify([{ id: 'z', host: 'h', jump_host: 'j', extra: { deep: 1 } }]), []);
    expect(plan).toEqual({ ok: true, records: [{ id: 'z', host: 'h', jump_host: 'j', extra: { deep: 1 } }] });
  });
});
