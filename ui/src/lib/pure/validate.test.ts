import { describe, expect, it } from 'vitest';
import {
  checkCronSchedule,
  checkDatabaseName,
  checkDatabaseUser,
  checkDomain,
  checkEmail,
  checkHostName,
  checkIpv4,
  checkPasswordCharacters,
  checkPhpVersion,
  checkPort,
  checkUserName,
  parseAliasList,
} from './validate';

type Check = (value: string) => string | null;

const table: [string, Check, string[], string[]][] = [
  [
    'domain',
    checkDomain,
    ['example.com', 'a-b.example.co.kr', 'xn--9n2bp8q.com'],
    ['localhost', 'example', '-a.com', 'a-.com', 'a..com', 'a.com.', '1.2.3.4', "a.com'; rm -rf /", 'a_b.com', `${'a'.repeat(64)}.com`],
  ],
  ['host name', checkHostName, ['web1', 'web-1.example.com', '1host'], ['', '-web', 'web_1', 'web 1', 'a..b', 'x'.repeat(254)]],
  [
    'account or group name',
    checkUserName,
    ['alice', 'www-data', 'a_1', 'a'.repeat(32), 'Alice', 'john.doe', '1abc', 'sudo', 'web_admins', '_apt'],
    ['', '-x', 'a b', 'a$', 'a'.repeat(33), 'root;id', 'a/b', '1000', '.', '..', 'a:b', "a'b"],
  ],
  ['database name', checkDatabaseName, ['wp_site1', 'DB', 'a'.repeat(64)], ['', 'my-db', 'a`b', "a'b", 'a b', 'a'.repeat(65)]],
  ['database user', checkDatabaseUser, ['wp_user'], ['', 'a@b', 'a'.repeat(33)]],
  [
    'IPv4',
    checkIpv4,
    ['10.0.0.1', '0.0.0.0', '255.255.255.255'],
    ['256.0.0.1', '1.2.3', '1.2.3.4.5', '01.2.3.4', '1.2.3.4 ', 'a.b.c.d', ''],
  ],
  ['port', checkPort, ['1', '22', '65535'], ['0', '65536', '022', '-1', '22a', '']],
  [
    'cron schedule',
    checkCronSchedule,
    ['* * * * *', '*/5 0-6 1,15 jan-mar mon-fri', '0 3 * * 7', '@daily', '30 2 * * sun'],
    ['* * * *', '60 * * * *', '* 24 * * *', '* * 0 * *', '*/0 * * * *', '5-1 * * * *', '* * * * * /bin/true', '@often', '* * * * 8'],
  ],
  [
    'e-mail',
    checkEmail,
    ['admin@example.com', 'a.b+c@mail.example.org'],
    ['admin', '@example.com', 'a@b', 'a b@example.com', "a'@example.com", 'a@example..com'],
  ],
  ['password characters', checkPasswordCharacters, ['p#1\\x"y \'$', '비밀번호'], ['', 'a\nb', 'a\rb', 'a\0b']],
  ['PHP version', checkPhpVersion, ['8.2', '7.4', '8.10'], ['8', '8.2.1', 'php8.2', '8.x', '']],
];

describe.each(table)('%s', (_name, check, good, bad) => {
  it.each(good)('accepts %j', (value) => expect(check(value)).toBeNull());
  it.each(bad)('refuses %j', (value) => expect(check(value)).toEqual(expect.any(String)));
});

describe('alias list', () => {
  it('splits at blanks and commas and drops repeats', () => {
    expect(parseAliasList(' www.example.com, a.example.com  www.example.com ')).toEqual({ aliases: ['www.example.com', 'a.example.com'] });
    expect(parseAliasList('')).toEqual({ aliases: [] });
  });
  it('names the first alias that is not a domain', () => {
    expect(parseAliasList('a.com bad;name b.com')).toEqual({ error: '도메인 형식이 올바르지 않습니다: bad;name' });
  });
});
