import { describe, expect, it } from 'vitest';
import { activeAfterClose, automaticTabServer } from './tabRules';

describe('the automatic tab', () => {
  const connected = new Set(['a']);
  it.each([
    ['page shown, no tabs, active server connected', true, 0, 'a', 'a'],
    ['active server not connected: the empty state stays', true, 0, 'b', null],
    ['no active server', true, 0, null, null],
    ['tabs already open', true, 1, 'a', null],
    ['another page is shown', false, 0, 'a', null],
  ])('%s', (_, pageShown, tabCount, activeServerId, expected) => {
    expect(automaticTabServer({ pageShown, tabCount, activeServerId, connectedServers: connected })).toBe(expected);
  });
});

describe('the active tab after closing one', () => {
  it.each([
    ['closing the active one of three activates the last', ['t1', 't2', 't3'], 't2', 't2', 't3'],
    ['closing the active last one activates the new last', ['t1', 't2', 't3'], 't3', 't3', 't2'],
    ['closing another keeps the active one', ['t1', 't2', 't3'], 't1', 't3', 't3'],
    ['closing the only tab leaves none', ['t1'], 't1', 't1', null],
    ['closing with none active stays none', ['t1', 't2'], 't1', null, null],
  ])('%s', (_, tabs, closed, active, expected) => {
    expect(activeAfterClose(tabs, closed, active)).toBe(expected);
  });
});
