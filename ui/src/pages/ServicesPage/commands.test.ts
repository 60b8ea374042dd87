import { describe, expect, it } from 'vitest';
import { serviceActionCommand, serviceStateCommand, type ServiceAction } from './commands';

describe('serviceActionCommand', () => {
  it.each<[ServiceAction, string, string]>([
    ['restart', 'nginx', "systemctl restart -- 'nginx' 2>&1"],
    ['start', 'php8.2-fpm', "systemctl start -- 'php8.2-fpm' 2>&1"],
    // systemd's escape for special characters reaches systemctl unchanged
    ['stop', 'dev-disk-by\\x2duuid', "systemctl stop -- 'dev-disk-by\\x2duuid' 2>&1"],
    ['stop', "x'; rm -rf / #", "systemctl stop -- 'x'\\''; rm -rf / #' 2>&1"],
    ['start', '-H evil', "systemctl start -- '-H evil' 2>&1"],
    ['restart', '$(reboot)`id`', "systemctl restart -- '$(reboot)`id`' 2>&1"],
  ])('%s %s', (action, name, command) => {
    expect(serviceActionCommand(action, name)).toBe(command);
  });
});

describe('serviceStateCommand', () => {
  it.each([
    ['cron', "systemctl show -p Type -p ActiveState --no-pager -- 'cron' 2>/dev/null"],
    ["it's", "systemctl show -p Type -p ActiveState --no-pager -- 'it'\\''s' 2>/dev/null"],
  ])('%s', (name, command) => {
    expect(serviceStateCommand(name)).toBe(command);
  });
});
