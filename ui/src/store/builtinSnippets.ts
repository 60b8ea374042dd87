// The snippets every installation starts with, grouped by category. Ids are the
// category prefix and a running number; the terminal's favourites and the
// persisted user snippets refer to them, so neither ids nor order may change.
import { ADDRESS_ECHO_URL, PUBLIC_RESOLVER_ADDRESS, WELL_KNOWN_DOMAIN, WELL_KNOWN_PAGE_URL } from './publicHosts';
import type { Snippet } from './types';

/** name, command, and whether it runs through sudo. */
type Row = readonly [name: string, command: string, useSudo?: boolean];

const SUDO = true;

function category(title: string, prefix: string, rows: readonly Row[], allSudo = false): Snippet[] {
  return rows.map(([name, command, useSudo = false], index) => ({
    id: `${prefix}${index + 1}`,
    name,
    command,
    category: title,
    useSudo: allSudo || useSudo,
  }));
}

const topByCpu = (key: string) => `ps aux --sort=-%${key} | head -15`;
const mysqlOrMariadb = (verb: string) => `systemctl ${verb} mysql || systemctl ${verb} mariadb`;
const pm2 = (subcommand: string) => `pm2 ${subcommand} 2>/dev/null || echo 'PM2 미설치'`;
const deleteOldLogs = (folder: string, days: number) => `find ${folder} -name "*.log" -mtime +${days} -delete`;
const datedTarball = (name: string, folder: string) => `tar czf /tmp/${name}-$(date +%Y%m%d).tar.gz ${folder}`;
const inEveryWebFolder = (step: string) => `cd /var/www && for d in */; do echo "=== $d ==="; (cd $d && ${step}); done`;

export const BUILTIN_SNIPPETS: Snippet[] = [
  ...category('시스템', 's', [
    ['디스크 사용량', 'df -h'],
    ['메모리 확인', 'free -m'],
    ['CPU 정보', 'lscpu'],
    ['업타임', 'uptime'],
    ['커널 버전', 'uname -r'],
    ['OS 정보', 'cat /etc/os-release'],
    ['로드 에버리지', 'cat /proc/loadavg'],
    ['호스트명', 'hostname'],
    ['시간대', 'timedatectl'],
    ['재부팅 이력', 'last reboot'],
  ]),
  ...category('프로세스', 'p', [
    ['CPU 상위 프로세스', topByCpu('cpu')],
    ['메모리 상위 프로세스', topByCpu('mem')],
    ['프로세스 트리', 'pstree -p'],
    ['실행 중 프로세스 수', 'ps -e --no-headers | wc -l'],
    ['좀비 프로세스', `ps aux | awk '{if($8=="Z") print}'`],
  ]),
  ...category('네트워크', 'n', [
    ['열린 포트 확인', 'ss -tlnp', SUDO],
    ['네트워크 인터페이스', 'ip addr'],
    ['라우팅 테이블', 'ip route'],
    ['DNS 확인', 'cat /etc/resolv.conf'],
    ['활성 연결', 'ss -tun'],
    ['공인 IP', `curl -s ${ADDRESS_ECHO_URL}; echo`],
    ['방화벽 상태', 'ufw status', SUDO],
    ['호스트 파일', 'cat /etc/hosts'],
  ]),
  ...category('웹서버', 'w', [
    ['Nginx 재시작', 'systemctl restart nginx', SUDO],
    ['Nginx 설정 테스트', 'nginx -t', SUDO],
    ['Nginx 상태', 'systemctl status nginx --no-pager'],
    ['Nginx 접속 로그', 'tail -50 /var/log/nginx/access.log', SUDO],
    ['Nginx 에러 로그', 'tail -50 /var/log/nginx/error.log', SUDO],
    ['Apache 재시작', 'systemctl restart apache2', SUDO],
    ['Apache 설정 테스트', 'apache2ctl configtest', SUDO],
    ['Apache 상태', 'systemctl status apache2 --no-pager'],
    ['Apache 에러 로그', 'tail -50 /var/log/apache2/error.log', SUDO],
    ['가상호스트 목록', 'ls -la /etc/nginx/sites-enabled/ 2>/dev/null || ls -la /etc/apache2/sites-enabled/'],
  ]),
  ...category('데이터베이스', 'd', [
    ['MySQL 상태', mysqlOrMariadb('status')],
    ['MySQL 재시작', mysqlOrMariadb('restart'), SUDO],
    ['DB 목록', 'mysql -e "SHOW DATABASES"', SUDO],
    [
      'DB 크기 확인',
      `mysql -e "SELECT table_schema, ROUND(SUM(data_length+index_length)/1024/1024,2) AS 'MB' FROM information_schema.tables GROUP BY table_schema"`,
      SUDO,
    ],
    ['DB 프로세스', 'mysql -e "SHOW PROCESSLIST"', SUDO],
    ['PostgreSQL 상태', 'systemctl status postgresql --no-pager'],
    ['Redis 상태', 'redis-cli ping && redis-cli info | head -20'],
  ]),
  ...category('로그', 'l', [
    ['시스템 로그', 'journalctl --no-pager -n 50', SUDO],
    ['인증 로그', 'tail -50 /var/log/auth.log', SUDO],
    ['커널 로그', 'journalctl -k --no-pager -n 30', SUDO],
    ['부팅 로그', 'journalctl -b --no-pager -n 30', SUDO],
    ['최근 로그인', 'last -20'],
    ['실패한 로그인', "lastb -20 2>/dev/null || echo '접근 불가'", SUDO],
    ['PM2 로그', "pm2 logs --lines 30 --nostream 2>/dev/null || echo 'PM2 미설치'"],
  ]),
  ...category('패키지', 'k', [
    ['시스템 업데이트', 'apt update && apt upgrade -y', SUDO],
    ['업데이트 목록', 'apt list --upgradable'],
    ['설치된 패키지 수', "dpkg -l | grep -c '^ii'"],
    ['캐시 정리', 'apt autoremove -y && apt autoclean', SUDO],
  ]),
  ...category('보안', 'x', [
    ['열린 포트 스캔', 'ss -tulnp', SUDO],
    ['SSH 설정 확인', "grep -E '^(Port|PermitRootLogin|PasswordAuthentication|PubkeyAuthentication)' /etc/ssh/sshd_config", SUDO],
    ['Fail2ban 상태', "fail2ban-client status 2>/dev/null || echo 'Fail2ban 미설치'", SUDO],
    ['Fail2ban SSH 차단', "fail2ban-client status sshd 2>/dev/null || echo 'sshd jail 없음'", SUDO],
    ['사용자 목록', "awk -F: '$3>=1000{print $1,$3,$6,$7}' /etc/passwd"],
    ['sudo 그룹', 'getent group sudo 2>/dev/null || getent group wheel'],
  ]),
  ...category(
    'Docker',
    'c',
    [
      ['Docker 컨테이너', 'docker ps -a'],
      ['Docker 이미지', 'docker images'],
      ['Docker 디스크 사용', 'docker system df'],
      ['Docker Compose 상태', "docker compose ps 2>/dev/null || docker-compose ps 2>/dev/null || echo '미설치'"],
    ],
    SUDO,
  ),
  ...category('PM2/Node', 'm', [
    ['PM2 목록', pm2('list')],
    ['PM2 상태', pm2('status')],
    ['PM2 전체 재시작', 'pm2 restart all'],
    ['Node 버전', 'node -v'],
  ]),
  ...category('파일/디스크', 'f', [
    ['큰 파일 찾기', 'find / -maxdepth 4 -type f -size +100M -ls 2>/dev/null | head -20', SUDO],
    ['디렉토리 용량', 'du -sh /var/www/* /home/* 2>/dev/null | sort -rh | head -15'],
    ['inode 사용량', 'df -i'],
    ['마운트 목록', 'findmnt'],
    ['tmp 정리', "find /tmp -type f -atime +7 -delete 2>/dev/null && echo '7일 이상 임시파일 삭제'", SUDO],
  ]),
  ...category(
    '로그 정리',
    'lc',
    [
      ['Nginx 7일 로그 삭제', deleteOldLogs('/var/log/nginx', 7)],
      ['Nginx 30일 로그 삭제', deleteOldLogs('/var/log/nginx', 30)],
      ['Apache 7일 로그 삭제', deleteOldLogs('/var/log/apache2', 7)],
      ['시스템 로그 정리', 'journalctl --vacuum-time=7d'],
      ['tmp 파일 정리', 'find /tmp -type f -atime +7 -delete'],
      ['Apache 30일 로그', deleteOldLogs('/var/log/apache2', 30)],
      ['MySQL 로그 정리', deleteOldLogs('/var/log/mysql', 7)],
      ['로그 전체 압축', 'logrotate -f /etc/logrotate.conf'],
    ],
    SUDO,
  ),
  ...category('서버 관리', 'sv', [
    ['PHP-FPM 재시작', 'systemctl restart php*-fpm', SUDO],
    ['MariaDB 재시작', 'systemctl restart mariadb', SUDO],
    ['모든 서비스 상태', 'systemctl list-units --type=service --state=running --no-pager | head -30'],
    ['cron 상태', 'systemctl status cron --no-pager'],
    ['부팅 서비스 목록', 'systemctl list-unit-files --state=enabled --no-pager | head -20'],
    ['서버 재부팅', 'reboot', SUDO],
  ]),
  ...category(
    '백업',
    'bk',
    [
      ['웹 디렉토리 백업', datedTarball('www-backup', '/var/www/')],
      ['MySQL 전체 백업', 'mysqldump --all-databases > /tmp/all-db-$(date +%Y%m%d).sql'],
      ['설정 파일 백업', `${datedTarball('config-backup', '/etc/nginx /etc/apache2 /etc/mysql /etc/php')} 2>/dev/null`],
      ['홈 디렉토리 백업', datedTarball('home-backup', '/home/')],
    ],
    SUDO,
  ),
  ...category(
    'SSL',
    'ss',
    [
      ['SSL 인증서 목록', "certbot certificates 2>/dev/null || echo 'certbot 미설치'"],
      ['SSL 갱신', 'certbot renew'],
      [
        'SSL 만료 확인',
        'for d in /etc/letsencrypt/live/*/; do echo "$(basename $d): $(openssl x509 -enddate -noout -in ${d}cert.pem 2>/dev/null)"; done',
      ],
    ],
    SUDO,
  ),
  ...category('Git', 'g', [
    ['Git 상태', inEveryWebFolder("git status -s 2>/dev/null || echo 'not git'")],
    ['Git Pull (www)', inEveryWebFolder('git pull 2>/dev/null || true')],
  ]),
  ...category('사용자', 'u', [
    ['로그인 사용자', 'who'],
    ['최근 접속자', 'last -10'],
    ['현재 접속 IP', "ss -tnp | grep ESTABLISHED | awk '{print $5}' | cut -d: -f1 | sort -u"],
    ['비밀번호 만료 확인', 'chage -l root', SUDO],
  ]),
  ...category('성능', 'pf', [
    ['IO 대기 확인', "iostat -x 1 3 2>/dev/null || echo 'sysstat 필요'"],
    ['메모리 상세', 'cat /proc/meminfo'],
    ['CPU 코어별 사용', "mpstat -P ALL 1 1 2>/dev/null || echo 'sysstat 필요'"],
    ['네트워크 대역폭', "iftop -t -s 5 2>/dev/null || nethogs -t -c 3 2>/dev/null || echo 'iftop/nethogs 필요'", SUDO],
    ['디스크 IO 속도 테스트', 'dd if=/dev/zero of=/tmp/testfile bs=1M count=100 oflag=dsync 2>&1 | tail -1 && rm -f /tmp/testfile'],
  ]),
  ...category('네트워크 진단', 'nd', [
    ['외부 연결 테스트', `curl -s -o /dev/null -w '%{http_code} %{time_total}s' ${WELL_KNOWN_PAGE_URL}; echo`],
    ['DNS 조회', `dig +short ${WELL_KNOWN_DOMAIN} 2>/dev/null || nslookup ${WELL_KNOWN_DOMAIN}`],
    ['포트 열림 확인 (80)', 'nc -zv localhost 80 2>&1'],
    ['라우팅 추적', `traceroute -m 10 ${PUBLIC_RESOLVER_ADDRESS} 2>/dev/null || tracepath ${PUBLIC_RESOLVER_ADDRESS}`],
  ]),
  ...category(
    '자동화',
    'at',
    [
      ['웹서버+DB 재시작', "systemctl restart nginx apache2 mysql mariadb php*-fpm 2>/dev/null; echo '서비스 재시작 완료'"],
      ['캐시 전체 삭제', "sync; echo 3 > /proc/sys/vm/drop_caches && echo '캐시 삭제 완료'"],
      ['업데이트+정리', 'apt update && apt upgrade -y && apt autoremove -y && apt autoclean'],
      [
        'www 권한 일괄 수정',
        String.raw`chown -R www-data:www-data /var/www && find /var/www -type d -exec chmod 755 {} \; && find /var/www -type f -exec chmod 644 {} \;`,
      ],
    ],
    SUDO,
  ),
];
