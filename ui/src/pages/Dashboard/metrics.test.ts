import { describe, expect, it } from 'vitest';
import type { ServerStatus } from '../../store/types';
import { diskPercent, diskView, isServiceUp, metricCards, systemRows } from './metrics';
import type { DiskInfo } from '../../lib/pure/records';

// get_server_status and get_disks as the core answered them for the test sshd.
const TEST_HOST_STATUS: ServerStatus = {
  cpu_percent: 67.3,
  memory_used: 558206976,
  memory_total: 25324896256,
  disk_used: 21859192832,
  disk_total: 270553174016,
  uptime: 'up 3 hours, 5 minutes',
  load_avg: [0.39, 0.43, 1.08],
  os_info: 'Debian GNU/Linux 12 (bookworm)',
  hostname: 'vm',
  kernel: '6.18.44-fc-v1478',
  net_rx: 0,
  net_tx: 0,
};
const TEST_HOST_DISK: DiskInfo = {
  filesystem: '/dev/vda',
  mount_point: '/',
  total: 270553174016,
  used: 21859192832,
  available: 80886087680,
  percent: 22,
};

const EMPTY_STATUS: ServerStatus = {
  cpu_percent: 0,
  memory_used: 0,
  memory_total: 0,
  disk_used: 0,
  disk_total: 0,
  uptime: '',
  load_avg: [0, 0, 0],
  os_info: '',
  hostname: '',
  kernel: '',
  net_rx: 0,
  net_tx: 0,
};

type CardRow = [string, string, number | null, string | null];
const cardRows = (status: ServerStatus | undefined): CardRow[] =>
  metricCards(status).map((card) => [card.label, card.value, card.bar, card.detail]);

describe('metricCards', () => {
  it.each<[string, ServerStatus | undefined, CardRow[]]>([
    [
      'no status stored yet',
      undefined,
      [
        ['CPU', '0.0%', null, null],
        ['메모리', '-', null, null],
        ['디스크', '-', null, null],
        ['네트워크', '-', null, null],
      ],
    ],
    [
      'the test host',
      TEST_HOST_STATUS,
      [
        ['CPU', '67.3%', 67.3, '로드 0.39'],
        ['메모리', '532.3 MB', 2, '/ 23.6 GB (2%)'],
        ['디스크', '20.4 GB', 8, '/ 252 GB (8%)'],
        ['네트워크', '↓0 B', null, '↑0 B'],
      ],
    ],
    [
      'a zero memory total',
      { ...EMPTY_STATUS, memory_used: 5000, net_rx: 1536, net_tx: 1048576 },
      [
        ['CPU', '0.0%', null, '로드 0.00'],
        ['메모리', '4.9 KB', null, '/ 0 B (0%)'],
        ['디스크', '0 B', null, '/ 0 B (0%)'],
        ['네트워크', '↓1.5 KB', null, '↑1 MB'],
      ],
    ],
    [
      'values past full and a non-finite CPU',
      { ...EMPTY_STATUS, cpu_percent: null, disk_used: 300, disk_total: 200 },
      [
        ['CPU', '0.0%', null, '로드 0.00'],
        ['메모리', '0 B', null, '/ 0 B (0%)'],
        ['디스크', '300 B', 100, '/ 200 B (150%)'],
        ['네트워크', '↓0 B', null, '↑0 B'],
      ],
    ],
  ])('%s', (_name, status, expected) => {
    expect(cardRows(status)).toEqual(expected);
  });

  it('keeps the fixed card colours', () => {
    expect(metricCards(undefined).map((card) => card.color)).toEqual(['#6366f1', '#22c55e', '#eab308', '#3b82f6']);
  });
});

describe('the disk card and the disk panel', () => {
  // Captured at the same moment on this machine: `df -B1 /` (the status
  // script's DISK step) gives 270553174016 21981798400 80763482112, and get_disks
  // reads 22% for "/". The filesystem keeps a large reserve for root, so
  // used / total would say 8 %.
  const status: ServerStatus = { ...EMPTY_STATUS, disk_total: 270553174016, disk_used: 21981798400, disk_available: 80763482112 };
  const panel: DiskInfo = {
    filesystem: '/dev/vda',
    mount_point: '/',
    total: 270553174016,
    used: 21981802496,
    available: 80763478016,
    percent: 22,
  };

  it("show the same share of use, df's", () => {
    const card = metricCards(status).find((entry) => entry.kind === 'disk')!;
    expect(card.detail).toBe('/ 252 GB (22%)');
    expect(card.bar).toBe(22);
    expect(diskView(panel).percentText).toBe('22%');
  });

  it.each<[string, Partial<ServerStatus>, number]>([
    ['df rounds any remainder up', { disk_used: 1, disk_available: 999 }, 1],
    ['a full filesystem', { disk_used: 500, disk_available: 0, disk_total: 520 }, 100],
    ['an older core without the available bytes', { disk_used: 50, disk_total: 200 }, 25],
    ['nothing used and nothing free', { disk_used: 0, disk_available: 0, disk_total: 0 }, 0],
  ])('%s', (_name, figures, percent) => {
    expect(diskPercent({ ...EMPTY_STATUS, ...figures })).toBe(percent);
  });
});

describe('systemRows', () => {
  it.each<[string, ServerStatus | undefined, string[]]>([
    ['no status', undefined, ['-', '-', '-', '-', '-']],
    [
      'the test host',
      TEST_HOST_STATUS,
      ['vm', 'Debian GNU/Linux 12 (bookworm)', '6.18.44-fc-v1478', 'up 3 hours, 5 minutes', '0.39 / 0.43 / 1.08'],
    ],
    ['empty texts and a null load', { ...EMPTY_STATUS, load_avg: [1.5, null, 12] }, ['-', '-', '-', '-', '1.50 / 0.00 / 12.00']],
  ])('%s', (_name, status, values) => {
    const rows = systemRows(status);
    expect(rows.map((row) => row.label)).toEqual(['호스트명', 'OS', '커널', '업타임', '로드']);
    expect(rows.map((row) => row.value)).toEqual(values);
  });
});

describe('isServiceUp', () => {
  it.each([
    ['running', true],
    ['active', true],
    ['exited', false],
    ['failed', false],
    ['inactive', false],
    ['', false],
  ])('%s → %s', (status, up) => {
    expect(isServiceUp(status)).toBe(up);
  });
});

describe('diskView', () => {
  it.each<[string, DiskInfo, [string, number, string, string]]>([
    ['the test host root', TEST_HOST_DISK, ['22%', 22, '#22c55e', '20.4 GB / 252 GB']],
    ['from 70 %', { ...TEST_HOST_DISK, percent: 70 }, ['70%', 70, '#f59e0b', '20.4 GB / 252 GB']],
    ['just under 90 %', { ...TEST_HOST_DISK, percent: 89 }, ['89%', 89, '#f59e0b', '20.4 GB / 252 GB']],
    ['from 90 %', { ...TEST_HOST_DISK, percent: 90 }, ['90%', 90, '#ef4444', '20.4 GB / 252 GB']],
    ['a null percent', { ...TEST_HOST_DISK, percent: null, used: 0, total: 0 }, ['0%', 0, '#22c55e', '0 B / 0 B']],
  ])('%s', (_name, disk, [percentText, bar, color, usage]) => {
    expect(diskView(disk)).toMatchObject({ mountPoint: disk.mount_point, filesystem: disk.filesystem, percentText, bar, color, usage });
  });
});
