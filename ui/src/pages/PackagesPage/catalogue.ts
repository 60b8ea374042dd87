// The fixed catalogue of well-known packages the page offers, in display order.
// Names are the page's own constants: they enter commands unquoted.

export const CATEGORIES = ['웹서버', '데이터베이스', 'PHP', '런타임', '도구', '보안', '모니터링', '네트워크', '메일', '기타'] as const;
export type Category = (typeof CATEGORIES)[number];
export const ALL = '전체';
export type CategoryFilter = Category | typeof ALL;
export const FILTERS: readonly CategoryFilter[] = [ALL, ...CATEGORIES];

export interface CatalogueEntry {
  /** What the installer gets: one package name or several separated by single spaces. */
  name: string;
  label: string;
  /** The one package whose presence means "installed"; also the key of the entry's state. */
  checkName: string;
  category: Category;
  description: string;
  note?: string;
  /** A whole install command instead of apt-get; such an entry is removed with npm. */
  installCmd?: string;
}

const PHP_MODULES = 'mysql,curl,mbstring,xml,gd,zip,intl';

function phpPackages(version: string): string {
  return [`php${version}-fpm`, ...PHP_MODULES.split(',').map((module) => `php${version}-${module}`)].join(' ');
}

function php(version: string, description: string): CatalogueEntry {
  return { name: phpPackages(version), label: `PHP ${version}`, checkName: `php${version}-fpm`, category: 'PHP', description };
}

type Row = [name: string, label: string, description: string];

function rows(category: Category, list: Row[]): CatalogueEntry[] {
  return list.map(([name, label, description]) => ({ name, label, checkName: name, category, description }));
}

export const CATALOGUE: readonly CatalogueEntry[] = [
  ...rows('웹서버', [
    ['nginx', 'Nginx', '고성능 웹 서버 및 리버스 프록시'],
    ['apache2', 'Apache2', 'Apache HTTP 웹 서버'],
    ['caddy', 'Caddy', '자동 HTTPS를 지원하는 웹 서버'],
    ['lighttpd', 'Lighttpd', '가벼운 웹 서버'],
  ]),
  ...rows('데이터베이스', [
    ['mariadb-server', 'MariaDB', 'MySQL 호환 관계형 데이터베이스 서버'],
    ['mysql-server', 'MySQL', 'MySQL 관계형 데이터베이스 서버'],
    ['postgresql', 'PostgreSQL', '객체 관계형 데이터베이스 서버'],
    ['postgresql-client', 'PostgreSQL Client', 'PostgreSQL 명령줄 클라이언트 (psql)'],
    ['redis-server', 'Redis', '인메모리 키-값 저장소'],
    ['mongodb-org', 'MongoDB', '문서 지향 NoSQL 데이터베이스'],
    ['memcached', 'Memcached', '분산 메모리 캐시 서버'],
    ['sqlite3', 'SQLite3', '파일 기반 경량 데이터베이스 명령줄 도구'],
  ]),
  php('8.3', `PHP 8.3 FPM + 공용 모듈 (${PHP_MODULES})`),
  php('8.2', 'PHP 8.2 FPM + 공용 모듈'),
  php('8.1', 'PHP 8.1 FPM + 공용 모듈'),
  { ...rows('런타임', [['nodejs', 'Node.js', 'JavaScript 런타임']])[0], note: 'nvm 사용 권장' },
  ...rows('런타임', [
    ['python3', 'Python 3', 'Python 3 인터프리터'],
    ['python3-pip', 'pip3', 'Python 3 패키지 설치 도구'],
    ['python3-venv', 'python3-venv', 'Python 가상 환경 모듈'],
    ['openjdk-21-jdk', 'OpenJDK 21', 'Java 21 개발 키트'],
    ['openjdk-17-jdk', 'OpenJDK 17', 'Java 17 개발 키트'],
    ['golang-go', 'Go', 'Go 프로그래밍 언어 컴파일러와 도구'],
    ['ruby-full', 'Ruby', 'Ruby 인터프리터와 개발 도구'],
  ]),
  ...rows('도구', [
    ['docker.io', 'Docker', '컨테이너 런타임'],
    ['docker-compose', 'Docker Compose', '여러 컨테이너를 정의하고 실행하는 도구'],
    ['certbot', 'Certbot', "Let's Encrypt 인증서 발급 도구"],
    ['git', 'Git', '분산 버전 관리 시스템'],
    ['composer', 'Composer', 'PHP 의존성 관리자'],
    ['npm', 'npm', 'Node.js 패키지 관리자'],
  ]),
  // Debian's "yarn" is cmdtest, an unrelated program that ships /usr/bin/yarn; the real Yarn is yarnpkg.
  { name: 'yarnpkg', label: 'Yarn', checkName: 'yarnpkg', category: '도구', description: 'JavaScript 패키지 관리자 (yarnpkg)' },
  // "pip" is only a virtual name: apt-get cannot remove it, so the entry names the package itself.
  { name: 'python3-pip', label: 'pip', checkName: 'python3-pip', category: '도구', description: 'Python 패키지 관리자 (python3-pip)' },
  ...rows('도구', [
    ['snapd', 'Snap', 'Snap 패키지 관리 데몬'],
    ['unzip', 'unzip', 'ZIP 압축 해제 도구'],
    ['zip', 'zip', 'ZIP 압축 도구'],
    ['curl', 'curl', 'URL로 데이터를 주고받는 명령줄 도구'],
    ['wget', 'wget', '파일 다운로드 도구'],
    ['htop', 'htop', '대화형 프로세스 뷰어'],
    ['tmux', 'tmux', '터미널 멀티플렉서'],
    ['screen', 'screen', '터미널 세션 관리자'],
    ['vim', 'Vim', '고급 텍스트 편집기'],
    ['nano', 'Nano', '간단한 텍스트 편집기'],
    ['rsync', 'rsync', '빠른 파일 동기화 도구'],
    ['cron', 'cron', '예약 작업 데몬'],
  ]),
  ...rows('보안', [
    ['ufw', 'UFW', '간편한 방화벽 관리 도구'],
    ['fail2ban', 'Fail2ban', '반복 로그인 실패 IP 차단'],
    ['clamav', 'ClamAV', '오픈소스 바이러스 검사기'],
    ['rkhunter', 'rkhunter', '루트킷 탐지 도구'],
    ['lynis', 'Lynis', '시스템 보안 감사 도구'],
    ['auditd', 'auditd', '리눅스 감사 데몬'],
  ]),
  ...rows('모니터링', [
    ['iotop', 'iotop', '프로세스별 디스크 I/O 모니터'],
    ['nethogs', 'nethogs', '프로세스별 네트워크 사용량 모니터'],
    ['iftop', 'iftop', '연결별 네트워크 대역폭 모니터'],
    ['nload', 'nload', '실시간 네트워크 트래픽 그래프'],
    ['dstat', 'dstat', '시스템 자원 통계 도구'],
    ['sysstat', 'sysstat', '성능 통계 도구 모음 (sar, iostat)'],
    ['netdata', 'Netdata', '실시간 웹 기반 모니터링'],
  ]),
  ...rows('네트워크', [
    ['net-tools', 'net-tools', 'ifconfig, netstat 등 전통적 네트워크 도구'],
    ['dnsutils', 'dnsutils', 'dig, nslookup 등 DNS 조회 도구'],
    ['traceroute', 'traceroute', '네트워크 경로 추적 도구'],
    ['nmap', 'nmap', '네트워크 포트 스캐너'],
    ['tcpdump', 'tcpdump', '네트워크 패킷 캡처 도구'],
    ['whois', 'whois', '도메인 등록 정보 조회'],
    ['mtr', 'mtr', 'ping과 traceroute를 합친 네트워크 진단 도구'],
  ]),
  ...rows('메일', [
    ['postfix', 'Postfix', 'SMTP 메일 서버'],
    ['dovecot-core', 'Dovecot', 'IMAP/POP3 메일 서버'],
    ['opendkim', 'OpenDKIM', 'DKIM 메일 서명 도구'],
  ]),
  ...rows('기타', [['supervisor', 'Supervisor', '프로세스 감시 및 관리 도구']]),
  {
    name: 'pm2',
    label: 'PM2',
    checkName: 'pm2',
    category: '기타',
    description: 'Node.js 프로세스 관리자 (npm)',
    note: 'npm으로 설치',
    installCmd: 'npm install -g pm2',
  },
  ...rows('기타', [
    ['build-essential', 'build-essential', 'C/C++ 컴파일러와 빌드 도구 모음'],
    ['libssl-dev', 'libssl-dev', 'OpenSSL 개발 라이브러리'],
    ['software-properties-common', 'software-properties-common', 'APT 저장소 관리 도구'],
  ]),
];

/** The packages an entry hands to apt-get, one by one. */
export function packagesOf(entry: CatalogueEntry): string[] {
  return entry.name.split(' ');
}
