import { describe, expect, it } from 'vitest';
import { lineToAdd } from './useCron';

describe('lineToAdd', () => {
  const base = { mode: 'simple' as const, preset: 'daily-3am', expression: '', command: '/backup.sh' };
  it.each([
    ['a preset', { ...base, preset: 'every-5min' }, '*/5 * * * * /backup.sh'],
    ['an unknown preset falls back to 03:00', { ...base, preset: 'nope' }, '0 3 * * * /backup.sh'],
    ['an expression', { ...base, mode: 'advanced' as const, expression: ' 15 4 * * mon-fri ' }, '15 4 * * mon-fri /backup.sh'],
    ['a command kept as typed inside', { ...base, command: " echo 'a\\tb' \\c $HOME " }, "0 3 * * * echo 'a\\tb' \\c $HOME"],
  ])('builds the line from %s', (_what, request, line) => expect(lineToAdd(request)).toEqual({ line }));
  it.each([
    ['four fields', '0 3 * *'],
    ['a nickname (not listed afterwards)', '@daily'],
    ['an hour out of range', '0 24 * * *'],
    ['a word', 'every day'],
  ])('refuses %s', (_what, expression) => expect(lineToAdd({ ...base, mode: 'advanced', expression })).toHaveProperty('error'));
  it('refuses a command with a line break (it would add a second line)', () =>
    expect(lineToAdd({ ...base, command: 'true\n* * * * * evil' })).toHaveProperty('error'));
});
