import { describe, expect, it } from 'vitest';
import { createAppStore } from '../../store/store';
import type { ServerRecord } from '../../store/types';
import { changesFor, mergeEdited } from './mergeEdited';
import { buildRecord, formFromRecord, type ServerForm } from './serverForm';

const stored: ServerRecord = {
  id: 'a',
  name: 'Alpha',
  host: '192.0.2.1',
  port: 22,
  username: 'ops',
  auth_method: { type: 'Both', password: 'pw', path: '~/.ssh/id_rsa', passphrase: 'pp' },
  root_method: { type: 'SudoSame' },
  group: 'imported',
  tags: ['web'],
  color: '#ef4444',
  default_path: '/var/www',
  jump_host: 'bastion',
  timeout: 30,
  keepalive: 60,
  db_user: 'root',
  db_password: '',
  db_use_socket: true,
  note: 'kept from another version',
};

/** What saving the form over `stored` writes, through the real store action. */
function saveOver(changes: Partial<ServerForm>): ServerRecord {
  const built = buildRecord({ ...formFromRecord(stored), ...changes }, 'fresh-id');
  const next = mergeEdited(stored, { ...built, id: stored.id });
  const other: ServerRecord = { ...stored, id: 'b', name: 'Beta' };
  const store = createAppStore({ servers: [stored, other], settings: {}, userSnippets: [] });
  store.getState().updateServer(stored.id, changesFor(stored, next));
  expect(store.getState().servers[1]).toBe(other);
  // The record as storage and the core receive it.
  return JSON.parse(JSON.stringify(store.getState().servers[0])) as ServerRecord;
}

describe('saving an edited server', () => {
  it('keeps members the form does not build', () => {
    const saved = saveOver({ name: 'Alpha 2' });
    expect(saved).toStrictEqual({ ...stored, name: 'Alpha 2' });
  });

  it.each([
    ['no colour removes color', { color: '' }, ['color'], {}],
    ['an empty directory removes default_path', { defaultPath: ' ' }, ['default_path'], {}],
    ['Both → Password drops path and passphrase', { authKind: 'Password' }, [], { auth_method: { type: 'Password', password: 'pw' } }],
    ['an untouched passphrase stays', { host: '192.0.2.9' }, [], { host: '192.0.2.9', auth_method: stored.auth_method }],
    [
      'root method with its own password',
      { rootKind: 'SudoPassword', rootPassword: 's' },
      [],
      { root_method: { type: 'SudoPassword', password: 's' } },
    ],
  ])('%s', (_case, changes, removed, expected) => {
    const saved = saveOver(changes as Partial<ServerForm>);
    expect(saved).toMatchObject({ group: 'imported', jump_host: 'bastion', note: 'kept from another version', ...expected });
    for (const member of removed) expect(saved).not.toHaveProperty(member);
    expect(saved.id).toBe('a');
  });

  it('mergeEdited alone leaves the optional members out rather than undefined', () => {
    const merged = mergeEdited(stored, buildRecord({ ...formFromRecord(stored), color: '', defaultPath: '' }, 'a'));
    expect('color' in merged).toBe(false);
    expect('default_path' in merged).toBe(false);
    expect(merged.group).toBe('imported');
  });
});
