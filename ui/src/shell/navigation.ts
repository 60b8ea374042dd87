// The navigation groups, their labels in three languages and the sidebar's
// own captions.
import type { LucideIcon } from 'lucide-react';
import {
  Activity,
  Bell,
  Clock,
  Cpu,
  Database,
  Download,
  FileText,
  FolderOpen,
  Globe,
  HardDrive,
  LayoutGrid,
  Package,
  Settings,
  Shield,
  SquareTerminal,
  Users,
} from 'lucide-react';

import type { PageId } from '../store/types';

export type Labels = { ko: string; en: string; ja: string };

export interface NavItem {
  id: PageId;
  icon: LucideIcon;
  labels: Labels;
}

export interface NavGroup {
  title: Labels | null;
  items: NavItem[];
}

export const NAV_GROUPS: NavGroup[] = [
  {
    title: null,
    items: [
      { id: 'dashboard', icon: LayoutGrid, labels: { ko: '대시보드', en: 'Dashboard', ja: 'ダッシュボード' } },
      { id: 'terminal', icon: SquareTerminal, labels: { ko: '터미널', en: 'Terminal', ja: 'ターミナル' } },
      { id: 'monitoring', icon: Activity, labels: { ko: '모니터링', en: 'Monitoring', ja: 'モニタリング' } },
      { id: 'alerts', icon: Bell, labels: { ko: '알림', en: 'Alerts', ja: 'アラート' } },
    ],
  },
  {
    title: { ko: '서버 관리', en: 'SERVER', ja: 'サーバー管理' },
    items: [
      { id: 'sites', icon: Globe, labels: { ko: '웹사이트', en: 'Websites', ja: 'Webサイト' } },
      { id: 'database', icon: Database, labels: { ko: '데이터베이스', en: 'Database', ja: 'データベース' } },
      { id: 'files', icon: FolderOpen, labels: { ko: '파일 탐색', en: 'Explorer', ja: 'ファイル' } },
      { id: 'services', icon: HardDrive, labels: { ko: '서비스', en: 'Services', ja: 'サービス' } },
      { id: 'cron', icon: Clock, labels: { ko: '스케줄러', en: 'Scheduler', ja: 'スケジューラ' } },
    ],
  },
  {
    title: { ko: '시스템', en: 'SYSTEM', ja: 'システム' },
    items: [
      { id: 'users', icon: Users, labels: { ko: '사용자', en: 'Users', ja: 'ユーザー' } },
      { id: 'security', icon: Shield, labels: { ko: '보안', en: 'Security', ja: 'セキュリティ' } },
      { id: 'packages', icon: Package, labels: { ko: '패키지', en: 'Packages', ja: 'パッケージ' } },
      { id: 'logs', icon: FileText, labels: { ko: '로그', en: 'Logs', ja: 'ログ' } },
    ],
  },
  {
    title: { ko: '도구', en: 'TOOLS', ja: 'ツール' },
    items: [
      { id: 'cms', icon: Download, labels: { ko: '앱 설치', en: 'App Install', ja: 'アプリ' } },
      { id: 'system', icon: Cpu, labels: { ko: '시스템 설정', en: 'System', ja: 'システム設定' } },
      { id: 'settings', icon: Settings, labels: { ko: '설정', en: 'Settings', ja: '設定' } },
    ],
  },
];

/** The chosen language, then English, then Korean. */
export function label(labels: Labels, language: string): string {
  return (labels as Record<string, string | undefined>)[language] ?? labels.en ?? labels.ko;
}

export interface SidebarTexts {
  servers: string;
  add: string;
  disconnect: string;
  connect: string;
  edit: string;
  remove: string;
}

export function sidebarTexts(language: string): SidebarTexts {
  const korean = language === 'ko';
  const japanese = language === 'ja';
  return {
    servers: korean ? '서버' : japanese ? 'サーバー' : 'SERVERS',
    add: korean ? '추가' : japanese ? '追加' : 'Add',
    disconnect: korean ? '연결 해제' : 'Disconnect',
    connect: korean ? '연결' : 'Connect',
    edit: korean ? '서버 수정' : 'Edit',
    remove: korean ? '서버 삭제' : japanese ? 'サーバー削除' : 'Delete Server',
  };
}

export const SIDEBAR_MIN = 52;
export const SIDEBAR_MAX = 320;
export const SIDEBAR_EXPANDED_FROM = 72;

export function isCollapsed(width: number): boolean {
  return width < SIDEBAR_EXPANDED_FROM;
}

export function clampSidebarWidth(width: number): number {
  return Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, width));
}

/** The header's toggle: 200 from the collapsed form, 52 from the expanded one. */
export function toggledWidth(width: number): number {
  return isCollapsed(width) ? 200 : SIDEBAR_MIN;
}
