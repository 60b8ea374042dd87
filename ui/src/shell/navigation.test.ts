import { describe, expect, it } from 'vitest';
import { NAV_GROUPS, clampSidebarWidth, isCollapsed, label, sidebarTexts, toggledWidth } from './navigation';

const dashboard = NAV_GROUPS[0].items[0].labels;

describe('labels by language', () => {
  it.each([
    ['ko', '대시보드', '서버', '추가', '연결 해제', '서버 삭제'],
    ['ja', 'ダッシュボード', 'サーバー', '追加', 'Disconnect', 'サーバー削除'],
    ['en', 'Dashboard', 'SERVERS', 'Add', 'Disconnect', 'Delete Server'],
    // Languages without texts fall back to English in the sidebar.
    ['zh', 'Dashboard', 'SERVERS', 'Add', 'Disconnect', 'Delete Server'],
  ])('%s', (language, item, servers, add, disconnect, remove) => {
    expect(label(dashboard, language)).toBe(item);
    expect(sidebarTexts(language)).toMatchObject({ servers, add, disconnect, remove });
  });

  it('lists the sixteen pages in four groups', () => {
    expect(NAV_GROUPS.flatMap((group) => group.items.map((item) => item.id))).toEqual([
      'dashboard',
      'terminal',
      'monitoring',
      'alerts',
      'sites',
      'database',
      'files',
      'services',
      'cron',
      'users',
      'security',
      'packages',
      'logs',
      'cms',
      'system',
      'settings',
    ]);
  });
});

describe('sidebar geometry', () => {
  it.each([
    [52, true],
    [71, true],
    [72, false],
    [400, false],
  ])('width %d collapsed: %s', (width, collapsed) => {
    expect(isCollapsed(width)).toBe(collapsed);
  });

  it.each([
    [10, 52],
    [200, 200],
    [999, 320],
  ])('a drag to %d gives %d', (width, clamped) => {
    expect(clampSidebarWidth(width)).toBe(clamped);
  });

  it('the toggle opens to 200 and closes to 52', () => {
    expect(toggledWidth(52)).toBe(200);
    expect(toggledWidth(71)).toBe(200);
    expect(toggledWidth(400)).toBe(52);
  });
});
