// The records the UI keeps: servers as the core reads them (plus three
// members only the UI uses), snippets, and the status snapshot.

export type AuthMethod =
  | { type: 'Password'; password: string }
  | { type: 'KeyFile'; path: string; passphrase?: string | null }
  | { type: 'Both'; password: string; path: string; passphrase?: string | null };

export type RootMethod =
  | { type: 'SudoSame' }
  | { type: 'SudoPassword'; password: string }
  | { type: 'Su'; password: string }
  | { type: 'RootDirect'; password: string }
  | { type: 'None' };

export interface ServerRecord {
  id: string;
  name: string;
  host: string;
  port: number;
  username: string;
  auth_method: AuthMethod;
  root_method: RootMethod;
  tags: string[];
  color?: string;
  default_path?: string;
  timeout: number;
  keepalive: number;
  db_user?: string;
  db_password?: string;
  db_use_socket?: boolean;
  // Members the UI never sets but keeps when a stored or imported record has them.
  [other: string]: unknown;
}

export interface Snippet {
  id: string;
  name: string;
  command: string;
  category: string;
  useSudo: boolean;
}

/** The snapshot of get_server_status. */
export interface ServerStatus {
  hostname: string;
  os_info: string;
  kernel: string;
  uptime: string;
  cpu_percent: number | null;
  memory_total: number;
  memory_used: number;
  disk_total: number;
  disk_used: number;
  load_avg: Array<number | null>;
  net_rx: number;
  net_tx: number;
  /** Bytes of "/" that ordinary users may still fill (df's "Avail"). */
  disk_available?: number;
}

export interface Settings {
  theme: string;
  language: string;
  fontSize: number;
  terminalFont: string;
  autoReconnect: boolean;
  monitorInterval: number;
  sidebarWidth: number;
  showProcessCount: number;
  confirmBeforeKill: boolean;
  sshTimeout: number;
  defaultShell: string;
  notifyOnDisconnect: boolean;
  defaultDocRoot: string;
  closeToTray: boolean;
  autoConnect: boolean;
  // Keys of other versions survive load and save.
  [other: string]: unknown;
}

export const DEFAULT_SETTINGS: Settings = {
  theme: 'dark',
  language: 'ko',
  fontSize: 13,
  terminalFont: 'JetBrains Mono',
  autoReconnect: true,
  monitorInterval: 5,
  sidebarWidth: 52,
  showProcessCount: 20,
  confirmBeforeKill: true,
  sshTimeout: 30,
  defaultShell: '/bin/bash',
  notifyOnDisconnect: true,
  defaultDocRoot: '/home/{user}',
  closeToTray: true,
  autoConnect: false,
};

/** Every page id, written here once; the navigation, the page table and the store are typed by it. */
export const PAGE_IDS = [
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
  'add-server',
  'edit-server',
] as const;

export type PageId = (typeof PAGE_IDS)[number];
