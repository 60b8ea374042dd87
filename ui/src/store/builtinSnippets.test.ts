import { describe, expect, it } from 'vitest';
import { BUILTIN_SNIPPETS } from './builtinSnippets';
import { ADDRESS_ECHO_URL, PUBLIC_RESOLVER_ADDRESS, WELL_KNOWN_DOMAIN, WELL_KNOWN_PAGE_URL } from './publicHosts';

const byId = new Map(BUILTIN_SNIPPETS.map((snippet) => [snippet.id, snippet]));

describe('built-in snippets', () => {
  it('are 110 with unique ids', () => {
    expect(BUILTIN_SNIPPETS).toHaveLength(110);
    expect(byId.size).toBe(110);
  });

  it('come in 20 categories, each one contiguous, with prefixed running ids', () => {
    const categories = [...new Set(BUILTIN_SNIPPETS.map((snippet) => snippet.category))];
    expect(categories).toEqual([
      '시스템',
      '프로세스',
      '네트워크',
      '웹서버',
      '데이터베이스',
      '로그',
      '패키지',
      '보안',
      'Docker',
      'PM2/Node',
      '파일/디스크',
      '로그 정리',
      '서버 관리',
      '백업',
      'SSL',
      'Git',
      '사용자',
      '성능',
      '네트워크 진단',
      '자동화',
    ]);
    const prefixes = ['s', 'p', 'n', 'w', 'd', 'l', 'k', 'x', 'c', 'm', 'f', 'lc', 'sv', 'bk', 'ss', 'g', 'u', 'pf', 'nd', 'at'];
    const sizes = [10, 5, 8, 10, 7, 7, 4, 6, 4, 4, 5, 8, 6, 4, 3, 2, 4, 5, 4, 4];
    const expectedIds = prefixes.flatMap((prefix, index) => Array.from({ length: sizes[index] }, (_, n) => `${prefix}${n + 1}`));
    expect(BUILTIN_SNIPPETS.map((snippet) => snippet.id)).toEqual(expectedIds);
    // Contiguous: a category never reappears after another one started.
    const runs = BUILTIN_SNIPPETS.map((snippet) => snippet.category).filter((name, i, all) => i === 0 || all[i - 1] !== name);
    expect(runs).toEqual(categories);
  });

  it.each([
    ['p1', 'CPU 상위 프로세스', 'ps aux --sort=-%cpu | head -15'],
    ['p2', '메모리 상위 프로세스', 'ps aux --sort=-%mem | head -15'],
    ['p5', '좀비 프로세스', 'ps aux | awk \'{if($8=="Z") print}\''],
    ['w10', '가상호스트 목록', 'ls -la /etc/nginx/sites-enabled/ 2>/dev/null || ls -la /etc/apache2/sites-enabled/'],
    ['d1', 'MySQL 상태', 'systemctl status mysql || systemctl status mariadb'],
    ['d2', 'MySQL 재시작', 'systemctl restart mysql || systemctl restart mariadb'],
    [
      'd4',
      'DB 크기 확인',
      'mysql -e "SELECT table_schema, ROUND(SUM(data_length+index_length)/1024/1024,2) AS \'MB\' FROM information_schema.tables GROUP BY table_schema"',
    ],
    ['l6', '실패한 로그인', "lastb -20 2>/dev/null || echo '접근 불가'"],
    ['x5', '사용자 목록', "awk -F: '$3>=1000{print $1,$3,$6,$7}' /etc/passwd"],
    ['c4', 'Docker Compose 상태', "docker compose ps 2>/dev/null || docker-compose ps 2>/dev/null || echo '미설치'"],
    ['m2', 'PM2 상태', "pm2 status 2>/dev/null || echo 'PM2 미설치'"],
    ['lc1', 'Nginx 7일 로그 삭제', 'find /var/log/nginx -name "*.log" -mtime +7 -delete'],
    ['lc6', 'Apache 30일 로그', 'find /var/log/apache2 -name "*.log" -mtime +30 -delete'],
    ['lc7', 'MySQL 로그 정리', 'find /var/log/mysql -name "*.log" -mtime +7 -delete'],
    ['bk3', '설정 파일 백업', 'tar czf /tmp/config-backup-$(date +%Y%m%d).tar.gz /etc/nginx /etc/apache2 /etc/mysql /etc/php 2>/dev/null'],
    ['bk4', '홈 디렉토리 백업', 'tar czf /tmp/home-backup-$(date +%Y%m%d).tar.gz /home/'],
    [
      'ss3',
      'SSL 만료 확인',
      'for d in /etc/letsencrypt/live/*/; do echo "$(basename $d): $(openssl x509 -enddate -noout -in ${d}cert.pem 2>/dev/null)"; done',
    ],
    ['g1', 'Git 상태', 'cd /var/www && for d in */; do echo "=== $d ==="; (cd $d && git status -s 2>/dev/null || echo \'not git\'); done'],
    ['g2', 'Git Pull (www)', 'cd /var/www && for d in */; do echo "=== $d ==="; (cd $d && git pull 2>/dev/null || true); done'],
    ['pf4', '네트워크 대역폭', "iftop -t -s 5 2>/dev/null || nethogs -t -c 3 2>/dev/null || echo 'iftop/nethogs 필요'"],
    ['nd3', '포트 열림 확인 (80)', 'nc -zv localhost 80 2>&1'],
    ['at2', '캐시 전체 삭제', "sync; echo 3 > /proc/sys/vm/drop_caches && echo '캐시 삭제 완료'"],
    [
      'at4',
      'www 권한 일괄 수정',
      'chown -R www-data:www-data /var/www && find /var/www -type d -exec chmod 755 {} \\; && find /var/www -type f -exec chmod 644 {} \\;',
    ],
  ])('%s "%s" runs its exact command', (id, name, command) => {
    expect(byId.get(id)).toMatchObject({ name, command });
  });

  it('builds the public-host probes from the configured hosts', () => {
    expect(byId.get('n6')!.command).toBe(`curl -s ${ADDRESS_ECHO_URL}; echo`);
    expect(byId.get('nd1')!.command).toBe(`curl -s -o /dev/null -w '%{http_code} %{time_total}s' ${WELL_KNOWN_PAGE_URL}; echo`);
    expect(byId.get('nd2')!.command).toBe(`dig +short ${WELL_KNOWN_DOMAIN} 2>/dev/null || nslookup ${WELL_KNOWN_DOMAIN}`);
    expect(byId.get('nd4')!.command).toBe(
      `traceroute -m 10 ${PUBLIC_RESOLVER_ADDRESS} 2>/dev/null || tracepath ${PUBLIC_RESOLVER_ADDRESS}`,
    );
  });

  it('mark exactly the listed rows and the all-sudo categories as sudo', () => {
    const allSudo = ['Docker', '로그 정리', '백업', 'SSL', '자동화'];
    for (const name of allSudo) {
      const members = BUILTIN_SNIPPETS.filter((snippet) => snippet.category === name);
      expect(members.length).toBeGreaterThan(0);
      expect(members.every((snippet) => snippet.useSudo)).toBe(true);
    }
    const sudoOutsideThose = BUILTIN_SNIPPETS.filter((snippet) => snippet.useSudo && !allSudo.includes(snippet.category)).map(
      (snippet) => snippet.id,
    );
    expect(sudoOutsideThose).toEqual([
      'n1',
      'n7',
      'w1',
      'w2',
      'w4',
      'w5',
      'w6',
      'w7',
      'w9',
      'd2',
      'd3',
      'd4',
      'd5',
      'l1',
      'l2',
      'l3',
      'l4',
      'l6',
      'k1',
      'k4',
      'x1',
      'x2',
      'x3',
      'x4',
      'f1',
      'f5',
      'sv1',
      'sv2',
      'sv6',
      'u4',
      'pf4',
    ]);
  });
});
