// The Settings page's own texts in Korean, English and Japanese. Other
// languages can be chosen (the sidebar has English for them) but this page has
// no texts of its own for them, so it falls back to Korean.

type Entry = { ko: string; en: string; ja: string };

const seconds: Entry = { ko: '초', en: 'sec', ja: '秒' };

export const TEXTS: Record<string, Entry> = {
  'settings.title': { ko: '설정', en: 'Settings', ja: '設定' },
  'settings.theme': { ko: '테마', en: 'Theme', ja: 'テーマ' },
  'settings.language': { ko: '언어', en: 'Language', ja: '言語' },
  'settings.langHint': { ko: '인터페이스 언어 선택', en: 'Select interface language', ja: 'インターフェース言語' },
  'settings.terminal': { ko: '터미널', en: 'Terminal', ja: 'ターミナル' },
  'settings.font': { ko: '폰트', en: 'Font', ja: 'フォント' },
  'settings.fontHint': { ko: '터미널에서 사용할 고정폭 글꼴', en: 'Monospace font for terminal', ja: 'ターミナル用等幅フォント' },
  'settings.fontSize': { ko: '글자 크기', en: 'Font Size', ja: '文字サイズ' },
  'settings.fontSizeHint': { ko: '터미널 텍스트 크기', en: 'Terminal text size', ja: 'ターミナルテキストサイズ' },
  'settings.defaultShell': { ko: '기본 셸', en: 'Default Shell', ja: 'デフォルトシェル' },
  'settings.defaultShellHint': {
    ko: '터미널에서 사용할 기본 셸 프로그램',
    en: 'Default shell for terminal sessions',
    ja: 'ターミナルセッション用デフォルトシェル',
  },
  'settings.connection': { ko: '연결', en: 'Connection', ja: '接続' },
  'settings.autoReconnect': { ko: '자동 재연결', en: 'Auto Reconnect', ja: '自動再接続' },
  'settings.autoReconnectHint': {
    ko: 'SSH 연결이 끊어지면 자동으로 재시도',
    en: 'Automatically retry when SSH disconnects',
    ja: 'SSH切断時に自動再試行',
  },
  'settings.monitorInterval': { ko: '모니터링 주기', en: 'Monitor Interval', ja: '監視間隔' },
  'settings.monitorIntervalHint': { ko: '서버 상태 데이터 갱신 간격', en: 'Server status refresh interval', ja: 'サーバー状態更新間隔' },
  'settings.sec3': seconds,
  'settings.sec5': seconds,
  'settings.sec10': seconds,
  'settings.sec30': seconds,
  'settings.sshTimeout': { ko: 'SSH 타임아웃', en: 'SSH Timeout', ja: 'SSHタイムアウト' },
  'settings.sshTimeoutHint': {
    ko: '연결 시도 제한 시간 (초)',
    en: 'Connection attempt timeout (sec)',
    ja: '接続試行タイムアウト (秒)',
  },
  'settings.notifyOnDisconnect': { ko: '연결 해제 알림', en: 'Notify on Disconnect', ja: '切断時通知' },
  'settings.notifyOnDisconnectHint': {
    ko: '서버 연결이 끊어지면 알림 표시',
    en: 'Show notification when disconnected',
    ja: 'サーバー切断時に通知を表示',
  },
  'settings.process': { ko: '프로세스', en: 'Process', ja: 'プロセス' },
  'settings.showProcessCount': { ko: '프로세스 표시 수', en: 'Show Process Count', ja: 'プロセス表示数' },
  'settings.showProcessCountHint': {
    ko: '대시보드에 표시할 프로세스 수',
    en: 'Number of processes on dashboard',
    ja: 'ダッシュボードに表示するプロセス数',
  },
  'settings.confirmBeforeKill': { ko: '종료 전 확인', en: 'Confirm Before Kill', ja: '終了前に確認' },
  'settings.confirmBeforeKillHint': {
    ko: '프로세스 종료 시 확인 대화상자 표시',
    en: 'Show confirmation before killing a process',
    ja: 'プロセス終了前に確認ダイアログを表示',
  },
  'settings.data': { ko: '데이터 관리', en: 'Data Management', ja: 'データ管理' },
  'settings.export': { ko: '서버 목록 내보내기', en: 'Export Servers', ja: 'サーバーリスト書出' },
  'settings.import': { ko: '서버 목록 가져오기', en: 'Import Servers', ja: 'サーバーリスト読込' },
  'settings.serverCount': { ko: '개의 서버가 등록되어 있습니다', en: 'server(s) registered', ja: '個のサーバーが登録済み' },
  'settings.importSuccess': { ko: '개의 서버를 가져왔습니다.', en: ' server(s) imported.', ja: '個のサーバーをインポートしました。' },
  'settings.importError': { ko: '올바른 JSON 파일이 아닙니다.', en: 'Invalid JSON file.', ja: '無効なJSONファイルです。' },
  'settings.info': { ko: '정보', en: 'About', ja: '情報' },
};

/** The text in the chosen language, else the Korean one, else the id itself. */
export function text(id: string, language: string): string {
  const entry = TEXTS[id];
  if (!entry) return id;
  return (entry as Record<string, string | undefined>)[language] ?? entry.ko;
}

/** Texts this page shows in Korean whatever the language. */
export const KOREAN_ONLY = {
  docRoot: '기본 문서 경로',
  docRootHint: '사이트 추가 시 기본 경로. {user}는 사용자명으로 대체됩니다',
  closeToTray: '닫기 시 트레이로 최소화',
  closeToTrayHint: '비활성화하면 닫기 버튼 클릭 시 프로그램이 종료됩니다',
  autoConnect: '시작 시 마지막 서버 자동 연결',
  autoConnectHint: '프로그램 시작 시 마지막으로 연결했던 서버에 자동 접속합니다',
} as const;

export interface LanguageOption {
  code: string;
  label: string;
  flag: string;
}

export const LANGUAGES: readonly LanguageOption[] = [
  { code: 'ko', label: '한국어', flag: '🇰🇷' },
  { code: 'en', label: 'English', flag: '🇺🇸' },
  { code: 'ja', label: '日本語', flag: '🇯🇵' },
  { code: 'zh', label: '中文', flag: '🇨🇳' },
  { code: 'es', label: 'Español', flag: '🇪🇸' },
  { code: 'de', label: 'Deutsch', flag: '🇩🇪' },
  { code: 'fr', label: 'Français', flag: '🇫🇷' },
  { code: 'pt', label: 'Português', flag: '🇧🇷' },
  { code: 'ru', label: 'Русский', flag: '🇷🇺' },
  { code: 'vi', label: 'Tiếng Việt', flag: '🇻🇳' },
];
