import { describe, expect, it } from 'vitest';
import type { ServiceInfo } from '../../lib/pure/records';
import { filterServices, rowActions, stateBadge, type StateFilter } from './filter';

const service = (name: string, status: string): ServiceInfo => ({
  name,
  status,
  enabled: false,
  pid: null,
  memory: null,
  description: `${name} unit`,
});

const LIST = [
  service('nginx', 'active'),
  service('NetworkManager', 'active'),
  service('apache2', 'failed'),
  service('cron', 'inactive'),
  service('systemd-networkd-wait-online', 'activating'),
];

describe('filterServices', () => {
  it.each<[string, StateFilter, string[]]>([
    ['', 'all', ['nginx', 'NetworkManager', 'apache2', 'cron', 'systemd-networkd-wait-online']],
    ['', 'active', ['nginx', 'NetworkManager']],
    ['', 'inactive', ['cron']],
    ['', 'failed', ['apache2']],
    ['NET', 'all', ['NetworkManager', 'systemd-networkd-wait-online']],
    ['network', 'active', ['NetworkManager']],
    ['wait', 'inactive', []],
    ['wait', 'all', ['systemd-networkd-wait-online']],
    ['nothing-like-this', 'all', []],
  ])('search %j under %s', (search, filter, names) => {
    expect(filterServices(LIST, search, filter).map((entry) => entry.name)).toEqual(names);
  });
});

describe('stateBadge and rowActions', () => {
  it.each([
    ['active', '실행 중', 'green', ['stop', 'restart']],
    ['failed', '오류', 'red', ['start', 'restart']],
    ['inactive', '중지', 'neutral', ['start', 'restart']],
    ['activating', '중지', 'neutral', ['start', 'restart']],
    ['exited', '중지', 'neutral', ['start', 'restart']],
  ])('%s', (status, label, tone, actions) => {
    expect(stateBadge(status)).toEqual({ label, tone });
    expect(rowActions(status)).toEqual(actions);
  });
});
