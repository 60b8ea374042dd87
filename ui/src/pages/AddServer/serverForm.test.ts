import { describe, expect, it } from 'vitest';
import type { ServerRecord } from '../../store/types';
import { buildRecord, databaseStartsOpen, formFromRecord, numberField, splitTags, type ServerForm } from './serverForm';

const newForm = (changes: Partial<ServerForm>): ServerForm => ({ ...formFromRecord(null), ...changes });

const keyServer: ServerRecord = {
  id: 'k1',
  name: 'Key box',
  host: '10.0.0.5',
  port: 2222,
  username: 'deploy',
  auth_method: { type: 'KeyFile', path: '~/.ssh/id_ed25519', passphrase: 'open sesame' },
  root_method: { type: 'Su', password: 'rootpw' },
  tags: ['prod', 'db'],
  color: '#22c55e',
  default_path: '/srv',
  timeout: 10,
  keepalive: 15,
  db_user: 'admin',
  db_password: 'dbpw',
  db_use_socket: false,
};

describe('formFromRecord', () => {
  it('gives the defaults of a new server', () => {
    expect(formFromRecord(null)).toEqual({
      name: '',
      host: '',
      port: 22,
      username: '',
      authKind: 'Password',
      password: '',
      keyPath: '',
      passphrase: '',
      rootKind: 'SudoSame',
      rootPassword: '',
      tags: '',
      color: '',
      defaultPath: '',
      timeout: 30,
      keepalive: 60,
      dbUseSocket: true,
      dbUser: 'root',
      dbPassword: '',
    });
  });

  it('fills every field from a stored record', () => {
    expect(formFromRecord(keyServer)).toEqual({
      name: 'Key box',
      host: '10.0.0.5',
      port: 2222,
      username: 'deploy',
      authKind: 'KeyFile',
      password: '',
      keyPath: '~/.ssh/id_ed25519',
      passphrase: 'open sesame',
      rootKind: 'Su',
      rootPassword: 'rootpw',
      tags: 'prod, db',
      color: '#22c55e',
      defaultPath: '/srv',
      timeout: 10,
      keepalive: 15,
      dbUseSocket: false,
      dbUser: 'admin',
      dbPassword: 'dbpw',
    });
  });

  // Imported records are not checked when read, so odd members must still give a usable form.
  it.each([
    [
      'no port, timeout or keepalive',
      { port: undefined, timeout: undefined, keepalive: undefined },
      { port: 22, timeout: 30, keepalive: 60 },
    ],
    ['a zero timeout stays as stored', { timeout: 0 }, { timeout: 0 }],
    [
      'Password login',
      { auth_method: { type: 'Password', password: ' pw ' } },
      { authKind: 'Password', password: ' pw ', keyPath: '', passphrase: '' },
    ],
    [
      'Both login',
      { auth_method: { type: 'Both', password: 'pw', path: '/k', passphrase: null } },
      { authKind: 'Both', password: 'pw', keyPath: '/k', passphrase: '' },
    ],
    [
      'an unknown login kind reads as Password',
      { auth_method: { type: 'password', password: 'x' } },
      { authKind: 'Password', password: 'x' },
    ],
    ['no root method', { root_method: undefined }, { rootKind: 'SudoSame', rootPassword: '' }],
    ['an unknown root method', { root_method: { type: 'Doas' } }, { rootKind: 'SudoSame' }],
    ['RootDirect', { root_method: { type: 'RootDirect', password: '' } }, { rootKind: 'RootDirect', rootPassword: '' }],
    ['tags that are not a list', { tags: 'web' }, { tags: '' }],
    [
      'no database members',
      { db_user: undefined, db_password: undefined, db_use_socket: undefined },
      { dbUser: 'root', dbPassword: '', dbUseSocket: true },
    ],
    ['socket login only off when false', { db_use_socket: null }, { dbUseSocket: true }],
    ['no colour or directory', { color: undefined, default_path: undefined }, { color: '', defaultPath: '' }],
  ])('%s', (_case, members, expected) => {
    const form = formFromRecord({ ...keyServer, ...members } as unknown as ServerRecord);
    expect(form).toMatchObject(expected);
  });
});

describe('databaseStartsOpen', () => {
  it.each([
    ['a new server', null, false],
    ['user set and socket off', { db_user: 'admin', db_use_socket: false }, true],
    ['user set and socket unset', { db_user: 'admin', db_use_socket: undefined }, true],
    ['user set and socket on', { db_user: 'admin', db_use_socket: true }, false],
    ['empty user and socket off', { db_user: '', db_use_socket: false }, false],
    ['no user', { db_user: undefined, db_use_socket: false }, false],
  ])('%s → %s', (_case, members, open) => {
    const record = members === null ? null : ({ ...keyServer, ...members } as ServerRecord);
    expect(databaseStartsOpen(record)).toBe(open);
  });
});

describe('numberField', () => {
  it.each([
    ['2222', 22, 2222],
    ['', 22, 22],
    ['0', 30, 30],
    ['abc', 60, 60],
    ['15', 30, 15],
    // Not limited here: the core refuses what does not fit its field.
    ['70000', 22, 70000],
    ['-5', 30, -5],
  ])('%j with default %i → %i', (typed, fallback, value) => {
    expect(numberField(typed, fallback)).toBe(value);
  });
});

describe('splitTags', () => {
  it.each([
    [' web , , nginx ,,', ['web', 'nginx']],
    ['', []],
    ['production, web, nginx', ['production', 'web', 'nginx']],
    [' , ', []],
  ])('%j → %j', (typed, tags) => {
    expect(splitTags(typed)).toEqual(tags);
  });
});

describe('buildRecord', () => {
  it('builds a minimal new server with every default', () => {
    const form = newForm({ name: ' Web ', host: ' 192.0.2.10 ', username: ' ubuntu ', password: 'secret' });
    const record = buildRecord(form, 'id1');
    expect(record).toStrictEqual({
      id: 'id1',
      name: 'Web',
      host: '192.0.2.10',
      port: 22,
      username: 'ubuntu',
      auth_method: { type: 'Password', password: 'secret' },
      root_method: { type: 'SudoSame' },
      tags: [],
      timeout: 30,
      keepalive: 60,
      db_user: 'root',
      db_password: '',
      db_use_socket: true,
    });
    expect(Object.keys(record)).not.toContain('color');
    expect(Object.keys(record)).not.toContain('default_path');
  });

  it.each([
    ['Password keeps the password as typed', { authKind: 'Password', password: '  ' }, { type: 'Password', password: '  ' }],
    ['KeyFile without passphrase', { authKind: 'KeyFile', keyPath: ' ~/.ssh/id_rsa' }, { type: 'KeyFile', path: ' ~/.ssh/id_rsa' }],
    [
      'KeyFile with passphrase',
      { authKind: 'KeyFile', keyPath: '/k', passphrase: 'pp' },
      { type: 'KeyFile', path: '/k', passphrase: 'pp' },
    ],
    [
      'Both',
      { authKind: 'Both', password: 'pw', keyPath: '/k', passphrase: 'pp' },
      { type: 'Both', password: 'pw', path: '/k', passphrase: 'pp' },
    ],
    [
      'Both switched to Password drops path and passphrase',
      { authKind: 'Password', password: 'pw', keyPath: '/k', passphrase: 'pp' },
      { type: 'Password', password: 'pw' },
    ],
    ['KeyFile drops a typed password', { authKind: 'KeyFile', password: 'pw', keyPath: '/k' }, { type: 'KeyFile', path: '/k' }],
  ])('auth_method: %s', (_case, changes, expected) => {
    expect(buildRecord(newForm(changes as Partial<ServerForm>), 'x').auth_method).toStrictEqual(expected);
  });

  it.each([
    ['SudoSame', 'ignored', { type: 'SudoSame' }],
    ['SudoPassword', 'sudo pw', { type: 'SudoPassword', password: 'sudo pw' }],
    ['Su', '', { type: 'Su', password: '' }],
    ['RootDirect', 'r', { type: 'RootDirect', password: 'r' }],
    ['None', 'ignored', { type: 'None' }],
  ])('root_method %s', (rootKind, rootPassword, expected) => {
    const form = newForm({ rootKind: rootKind as ServerForm['rootKind'], rootPassword });
    expect(buildRecord(form, 'x').root_method).toStrictEqual(expected);
  });

  it.each([
    ['colour and directory', { color: '#3b82f6', defaultPath: ' /var/www ' }, { color: '#3b82f6', default_path: '/var/www' }],
    ['blank directory is left out', { color: '', defaultPath: '   ' }, {}],
    ['tags split and trimmed', { tags: ' web , , nginx ,,' }, { tags: ['web', 'nginx'] }],
    [
      'blank database user is root',
      { dbUser: '  ', dbPassword: 'p', dbUseSocket: false },
      { db_user: 'root', db_password: 'p', db_use_socket: false },
    ],
    ['numbers as they are', { port: 70000, timeout: -1, keepalive: 5 }, { port: 70000, timeout: -1, keepalive: 5 }],
  ])('%s', (_case, changes, expected) => {
    const record = buildRecord(newForm(changes as Partial<ServerForm>), 'x');
    expect(record).toMatchObject(expected);
    for (const optional of ['color', 'default_path'] as const) {
      if (!(optional in expected)) expect(record).not.toHaveProperty(optional);
    }
  });

  it('gives back a stored record unchanged when nothing was touched', () => {
    expect(buildRecord(formFromRecord(keyServer), keyServer.id)).toStrictEqual(keyServer);
  });
});
