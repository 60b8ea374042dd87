import { describe, expect, it } from 'vitest';
import { formFromRecord, type ServerForm } from './serverForm';
import { hasErrors, validate } from './validate';

const complete: ServerForm = { ...formFromRecord(null), name: 'Web', host: 'example.com', username: 'ubuntu', password: 'pw' };

describe('validate', () => {
  it.each([
    ['a complete password login', {}, {}],
    ['a password of three blanks', { password: '   ' }, {}],
    ['blank name', { name: '  ' }, { name: '서버 이름을 입력하세요' }],
    ['blank host', { host: '\t' }, { host: '호스트를 입력하세요' }],
    ['blank user', { username: '' }, { username: '사용자명을 입력하세요' }],
    ['empty password', { password: '' }, { password: '비밀번호를 입력하세요' }],
    ['key login with a blank path', { authKind: 'KeyFile', password: '', keyPath: '   ' }, { keyPath: '키 파일 경로를 입력하세요' }],
    ['key login needs no password', { authKind: 'KeyFile', password: '', keyPath: '~/.ssh/id_rsa' }, {}],
    [
      'Both needs password and path',
      { authKind: 'Both', password: '', keyPath: '' },
      { password: '비밀번호를 입력하세요', keyPath: '키 파일 경로를 입력하세요' },
    ],
    ['password login ignores the path', { keyPath: '' }, {}],
    [
      'not checked: numbers, root password, tags, database',
      { port: -1, timeout: 0, rootKind: 'Su', rootPassword: '', tags: ',,', dbUser: '', dbUseSocket: false },
      {},
    ],
    [
      'everything empty',
      { name: '', host: '', username: '', password: '' },
      {
        name: '서버 이름을 입력하세요',
        host: '호스트를 입력하세요',
        username: '사용자명을 입력하세요',
        password: '비밀번호를 입력하세요',
      },
    ],
  ])('%s', (_case, changes, expected) => {
    const errors = validate({ ...complete, ...(changes as Partial<ServerForm>) });
    expect(errors).toStrictEqual(expected);
    expect(hasErrors(errors)).toBe(Object.keys(expected).length > 0);
  });
});
