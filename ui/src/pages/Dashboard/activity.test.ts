import { describe, expect, it } from 'vitest';
import { ACTIVITY_COMMAND } from './commands';
import { parseActivity } from './activity';

// Captured from the test sshd through the core (no nginx or apache2 logs there,
// so the shell's two complaints precede the numbers).
const TEST_HOST_OUTPUT =
  'bash: line 1: /var/log/nginx/access.log: No such file or directory\n' +
  'bash: line 1: /var/log/apache2/access.log: No such file or directory\n' +
  '1 25 88 0 0\n';

describe('parseActivity', () => {
  it.each([
    // ps aux's header line is not a process: 88 lines are 87 processes.
    ['test host with missing web logs', TEST_HOST_OUTPUT, [1, 25, 87, 0, 0]],
    ['web server with a busy log', '2 143 213 17 10543\n', [2, 143, 212, 17, 10543]],
    ['fewer than five numbers', '3 40\n', [3, 40, 0, 0, 0]],
    ['empty output', '', [0, 0, 0, 0, 0]],
    ['blank output', '  \n \n', [0, 0, 0, 0, 0]],
    ['leading digits of a piece', '4x 12abc x 7 9\n', [4, 12, 0, 7, 9]],
    ['runs of blanks and tabs', '  5 \t 60   70 1  2  \n', [5, 60, 69, 1, 2]],
    ['more than five pieces', '1 2 3 4 5 6 7\n', [1, 2, 2, 4, 5]],
  ])('%s', (_name, output, [who, conn, procs, sshFails, webReqs]) => {
    expect(parseActivity(output)).toEqual({ who, conn, procs, sshFails, webReqs });
  });
});

describe('ACTIVITY_COMMAND', () => {
  it('is the fixed text the servers run', () => {
    expect(ACTIVITY_COMMAND).toBe(
      "echo $(who | wc -l) $(ss -s 2>/dev/null | head -1 | awk '{print $2}') $(ps aux | wc -l) " +
        "$(grep -c 'Failed password' /var/log/auth.log 2>/dev/null || echo 0) " +
        '$(wc -l < /var/log/nginx/access.log 2>/dev/null || wc -l < /var/log/apache2/access.log 2>/dev/null || echo 0)',
    );
  });
});
