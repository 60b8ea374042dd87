import { describe, expect, it } from 'vitest';
import { deleteArchivesCommand, emptyCommand, fileTailCommand, journalTailCommand } from './commands';
import { SOURCES, pathAssignment, sourceById } from './sources';

const source = (id: string) => sourceById(id) ?? SOURCES[0];

describe('pathAssignment', () => {
  it.each([
    ['syslog', 'kvt', 'kv_path=/var/log/syslog'],
    ['pm2', 'kvt_sudo', 'kv_path=~kvt_sudo/.pm2/logs/combined.log'],
    // A login name that is not a plain account name is never inserted bare.
    ['pm2', "x'; reboot", 'kv_path=$HOME/.pm2/logs/combined.log'],
  ])('%s as %s', (id, login, line) => expect(pathAssignment(source(id), login)).toBe(line));

  it('finds the PHP-FPM log of the installed version', () => {
    expect(pathAssignment(source('php-fpm'), 'kvt')).toContain('ls -1d /var/log/php*-fpm.log');
  });
});

describe('commands', () => {
  it('reads a file as the login user when it can, and says so', () => {
    expect(fileTailCommand(source('nginx-access'), 'kvt', 100)).toBe(
      [
        'kv_path=/var/log/nginx/access.log',
        'if [ -r "$kv_path" ] && [ -f "$kv_path" ]; then echo "KOVRANE_LOG=ok:$kv_path"; tail -n 100 -- "$kv_path"',
        'elif [ -e "$kv_path" ]; then echo "KOVRANE_LOG=root:$kv_path"',
        'else echo "KOVRANE_LOG=absent:$kv_path"; fi',
      ].join('\n'),
    );
    expect(journalTailCommand('-u nginx', 50)).toContain('journalctl -q --no-pager -n 50 -u nginx 2>&1');
    expect(journalTailCommand('', 50)).toContain('journalctl -q --no-pager -n 50 2>&1');
  });

  it('quotes the paths the server printed and leaves the archive patterns open', () => {
    expect(emptyCommand("/var/log/it's.log")).toBe("truncate -s 0 -- '/var/log/it'\\''s.log' 2>&1");
    expect(deleteArchivesCommand(['/var/log/syslog', '/var/log/auth.log'])).toBe(
      "rm -f -- '/var/log/syslog'.* '/var/log/syslog'-* '/var/log/auth.log'.* '/var/log/auth.log'-* 2>&1",
    );
  });
});
