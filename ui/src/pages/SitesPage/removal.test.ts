import { describe, expect, it } from 'vitest';
import type { StepLogLine } from '../../lib/runners/steps';
import { parseConfigFile, type ConfigText, type ParsedFile } from '../../lib/pure/sites/siteConfig';
import { siteRows, type Site } from '../../lib/pure/sites/siteList';
import type { DatabaseFacts, ShellFacts } from './facts';
import {
  canRun,
  certificateUsers,
  configPlan,
  initialSelection,
  otherRoots,
  removalLogger,
  removalOffer,
  removalSteps,
  rootRefusal,
  selectAll,
  toggle,
  type Offer,
} from './removal';

const nginx = (name: string, text: string, target = ''): ConfigText => ({
  webServer: 'nginx',
  path: `/etc/nginx/sites-enabled/${name}`,
  target,
  text,
});

function scan(...texts: ConfigText[]): { files: ParsedFile[]; sites: Site[]; site: (domain: string) => Site } {
  const files = texts.map((text) => parseConfigFile(text));
  const sites = siteRows(files);
  return { files, sites, site: (domain) => sites.find((entry) => entry.domain === domain)! };
}

const PAIR =
  'server {\n    server_name a.example.com;\n    root /srv/a;\n}\n# b follows\nserver {\n    server_name b.example.com;\n    root /srv/b;\n}\n';

describe('the root guard', () => {
  const others = [
    { root: '/srv/shared/app', label: 'app.example.com' },
    { root: '/var/www/html', label: 'default' },
  ];
  it.each([
    ['/var/www/site', null],
    ['/home/owner/site', null],
    ['/var/www', '보호된 디렉터리입니다: /var/www'],
    ['/home/owner', '사용자 홈 디렉터리 자체는 대상이 될 수 없습니다: /home/owner'],
    ['/usr/share/nginx/html', '보호된 디렉터리입니다: /usr/share/nginx/html'],
    ['/srv/shared', '다른 사이트(app.example.com)의 문서 루트를 포함합니다: /srv/shared/app'],
    ['/srv/shared/app/public', '다른 사이트(app.example.com)의 문서 루트 안에 있습니다: /srv/shared/app'],
    ['/var/www/html', '다른 사이트(default)도 쓰는 문서 루트입니다: /var/www/html'],
    ['/var/www/$host', expect.stringContaining('쓸 수 없는 문자')],
    ['html', expect.stringContaining('절대 경로가 아닙니다')],
  ])('%s', (path, expected) => {
    expect(rootRefusal(path, ['/home/owner', '/root'], others)).toEqual(expected);
  });

  it("counts every other block's root, listed or not (default sites, the other server)", () => {
    const { files, site } = scan(
      nginx('default', 'server { listen 80 default_server; root /var/www/html; }'),
      nginx('a', 'server { server_name a.example.com; root /var/www/html/; }'),
    );
    expect(otherRoots(site('a.example.com'), files)).toEqual([{ root: '/var/www/html', label: 'default' }]);
  });
});

describe('the configuration change', () => {
  it('removes a file of one site with the sites-available file its link points to', () => {
    const { files, site } = scan(nginx('a', 'server { server_name a.example.com; }', '/etc/nginx/sites-available/a'));
    expect(configPlan(site('a.example.com'), files, new Map())).toMatchObject({
      changes: [{ remove: '/etc/nginx/sites-enabled/a' }, { remove: '/etc/nginx/sites-available/a' }],
      deleted: ['/etc/nginx/sites-enabled/a'],
      refusal: null,
    });
  });

  it('cuts one site out of a shared file, keeping every byte of the other', () => {
    const { files, site } = scan(nginx('pair', PAIR));
    const plan = configPlan(site('a.example.com'), files, new Map([['/etc/nginx/sites-enabled/pair', PAIR]]));
    expect(plan).toMatchObject({ trimmed: ['/etc/nginx/sites-enabled/pair'], sharedWith: ['b.example.com'], refusal: null });
    expect(plan.changes).toEqual([
      { write: '/etc/nginx/sites-enabled/pair', content: '# b follows\nserver {\n    server_name b.example.com;\n    root /srv/b;\n}\n' },
    ]);
  });

  it.each([
    ['the shared file could not be read', new Map<string, string>(), '공유 설정 파일을 읽지 못했습니다'],
    [
      'the file changed since the scan',
      new Map([['/etc/nginx/sites-enabled/pair', `${PAIR}server { server_name a.example.com; }\n`]]),
      '설정 파일이 바뀌었습니다',
    ],
  ])('refuses when %s', (_case, exact, refusal) => {
    const { files, site } = scan(nginx('pair', PAIR));
    expect(configPlan(site('a.example.com'), files, exact).refusal).toContain(refusal);
  });
});

describe('certificates in use', () => {
  const cert = (name: string) => `ssl_certificate /etc/letsencrypt/live/${name}/fullchain.pem;`;
  const { files, site } = scan(
    nginx('a', `server { server_name a.example.com; listen 443 ssl; ${cert('a.example.com')} }`),
    nginx('b', `server { server_name b.example.com; listen 443 ssl; ${cert('multi.example.com')} }`),
    nginx('c', `server { server_name c.example.com; listen 443 ssl; ${cert('multi.example.com')} }`),
  );
  it.each([
    ['a.example.com', 'a.example.com', true, []],
    ['a.example.com', 'a.example.com', false, ['/etc/nginx/sites-enabled/a']],
    ['b.example.com', 'multi.example.com', true, ['/etc/nginx/sites-enabled/c']],
  ])('%s, lineage %s, configuration removed %s', (domain, lineage, configGoes, users) => {
    expect(certificateUsers(lineage, site(domain), files, configGoes)).toEqual(users);
  });
});

const shell = (overrides: Partial<ShellFacts> = {}): ShellFacts => ({
  docSize: '1.2M',
  owner: 'shop',
  ownerUid: 1005,
  lineages: ['shop.example.com'],
  accounts: [
    { name: 'shop', uid: 1005, home: '/home/shop' },
    { name: 'admin', uid: 1000, home: '/home/admin' },
  ],
  sudoMembers: ['admin'],
  rootOwners: new Map(),
  shared: new Map(),
  ...overrides,
});
const database: DatabaseFacts = { dbName: 'shop_example_com', dbSize: '3.1 MB', dbUser: 'shop_example_com', otherRights: [] };
const shopScan = scan(
  nginx(
    'shop',
    'server { server_name shop.example.com; root /home/shop/site; listen 443 ssl; ssl_certificate /etc/letsencrypt/live/shop.example.com/fullchain.pem; }',
  ),
);
const offerFor = (shellFacts = shell(), db = database, loginUser = 'admin'): Offer =>
  removalOffer({ site: shopScan.site('shop.example.com'), files: shopScan.files, shell: shellFacts, database: db, dbError: '', loginUser });

describe('the offer and the selection', () => {
  it('offers everything of a site of its own, and "전체 선택" leaves the account to the operator', () => {
    const offer = offerFor();
    expect(offer).toMatchObject({
      files: { path: '/home/shop/site', size: '1.2M', refusal: null },
      db: { name: 'shop_example_com', size: '3.1 MB' },
      dbUser: { name: 'shop_example_com', refusal: null },
      ssl: { lineages: ['shop.example.com'], usersIfRemoved: [], usersIfKept: ['/etc/nginx/sites-enabled/shop'] },
      sysUser: { name: 'shop', refusal: null, siteCount: 1 },
    });
    expect(initialSelection(offer)).toEqual({ config: true, files: false, db: false, dbUser: false, ssl: false, sysUser: false });
    const all = selectAll(offer);
    expect(all).toEqual({ config: true, files: true, db: true, dbUser: true, ssl: true, sysUser: false });
    expect(toggle(all, 'sysUser', offer).sysUser).toBe(true);
  });

  it('drops the database user with its database, and the certificate with the configuration that uses it', () => {
    const offer = offerFor();
    const all = selectAll(offer);
    expect(toggle(all, 'db', offer)).toMatchObject({ db: false, dbUser: false });
    expect(toggle(all, 'config', offer)).toMatchObject({ config: false, ssl: false });
    expect(toggle(initialSelection(offer), 'dbUser', offer).dbUser).toBe(false);
  });

  it.each([
    ['the login user', shell(), 'shop', '현재 접속에 쓰는 계정입니다: shop'],
    ['the last sudo member', shell({ sudoMembers: ['shop'] }), 'admin', 'sudo 그룹의 마지막 구성원입니다: shop'],
    ['a system account', shell({ owner: 'shop', ownerUid: 998 }), 'admin', '시스템 계정입니다: shop'],
  ])('refuses the owner when it is %s', (_case, facts, loginUser, refusal) => {
    const offer = offerFor(facts, database, loginUser);
    expect(offer.sysUser?.refusal).toBe(refusal);
    expect(toggle(selectAll(offer), 'sysUser', offer).sysUser).toBe(false);
  });

  it.each([
    ['www-data', shell({ owner: 'www-data', ownerUid: 33 })],
    ['root', shell({ owner: 'root', ownerUid: 0 })],
    ['an owner the server could not name', shell({ owner: '', ownerUid: null })],
    ['an owner without an account', shell({ owner: 'ghost' })],
  ])('offers no account for %s', (_case, facts) => {
    expect(offerFor(facts).sysUser).toBeNull();
  });

  it('counts the sites of an owner by who owns their roots, and keeps a user with rights elsewhere', () => {
    const offer = offerFor(
      shell({
        rootOwners: new Map([
          ['/home/shop/other', 'shop'],
          ['/srv/x', 'admin'],
        ]),
      }),
      { ...database, otherRights: ['other_db'] },
    );
    expect(offer.sysUser?.siteCount).toBe(2);
    expect(offer.dbUser?.refusal).toBe('다른 데이터베이스에도 권한이 있어 유지합니다: other_db');
    expect(selectAll(offer).dbUser).toBe(false);
  });

  it('runs only when something but the database user alone is ticked', () => {
    const none = { config: false, files: false, db: false, dbUser: true, ssl: false, sysUser: false };
    expect(canRun(none)).toBe(false);
    expect(canRun({ ...none, sysUser: true })).toBe(true);
  });
});

describe('the steps', () => {
  it('run in the fixed order with their texts', () => {
    const offer = offerFor();
    const steps = removalSteps(shopScan.site('shop.example.com'), offer, { ...selectAll(offer), sysUser: true }, {});
    expect(steps.map((step) => step.start)).toEqual([
      '📝 웹서버 설정 삭제...',
      '📁 웹 파일 삭제: /home/shop/site',
      '🗄️ 데이터베이스 삭제: shop_example_com',
      '👤 DB 사용자 삭제: shop_example_com',
      '🔒 SSL 인증서 삭제: shop.example.com',
      '🧑 시스템 사용자 삭제: shop',
    ]);
    expect(steps[1].command).toBe("rm -rf --one-file-system -- '/home/shop/site' 2>&1");
    expect(steps[2].secrets).toEqual({ KOVRANE_SQL: 'DROP DATABASE IF EXISTS `shop_example_com`;' });
    expect(steps[3].secrets?.KOVRANE_SQL_CHECK).toContain('information_schema.SCHEMA_PRIVILEGES');
    expect(steps[4].command).toContain("for n in 'shop.example.com'; do");
  });

  it('leave out what a guard refuses even when it was ticked', () => {
    const offer = offerFor(shell(), database, 'shop');
    const steps = removalSteps(shopScan.site('shop.example.com'), offer, { ...selectAll(offer), sysUser: true }, {});
    expect(steps.map((step) => step.name)).not.toContain('시스템 사용자 삭제');
  });

  it('pass a wildcard or regular-expression name only as one quoted word', () => {
    const { files, site } = scan(nginx('w', "server { server_name '~^(?<s>.+)\\.example\\.com$'; root /srv/w; }"));
    const name = site('~^(?<s>.+)\\.example\\.com$');
    const offer = removalOffer({
      site: name,
      files,
      shell: shell({ owner: 'root', lineages: [] }),
      database: { ...database, dbName: '', dbUser: '' },
      dbError: '',
      loginUser: 'admin',
    });
    for (const step of removalSteps(name, offer, selectAll(offer), {})) expect(step.command).not.toMatch(/[^'](~\^|\(\?<s>)/);
  });
});

describe('the log', () => {
  it("shows each step's own words, and a failure with the command's last lines", () => {
    const lines: StepLogLine[] = [];
    const steps = [
      { start: '📝 웹서버 설정 삭제...', done: '✅ 웹서버 설정 삭제 완료', name: '웹서버 설정 삭제', command: '' },
      { start: '📁 웹 파일 삭제: /srv/a', done: '✅ 웹 파일 삭제 완료', name: '웹 파일 삭제', command: '' },
    ];
    const log = removalLogger(steps, (line) => lines.push(line));
    log({ kind: 'start', text: steps[0].start });
    log({ kind: 'ok', text: steps[0].start });
    log({ kind: 'start', text: steps[1].start });
    log({ kind: 'output', text: "rm: cannot remove '/srv/a/x': Read-only file system" });
    log({ kind: 'fail', text: `${steps[1].start} 실패` });
    expect(lines.map((line) => `${line.kind} ${line.text}`)).toEqual([
      'start 📝 웹서버 설정 삭제...',
      'ok ✅ 웹서버 설정 삭제 완료',
      'start 📁 웹 파일 삭제: /srv/a',
      'fail ❌ 오류: 웹 파일 삭제 실패',
      "output rm: cannot remove '/srv/a/x': Read-only file system",
    ]);
  });
});
