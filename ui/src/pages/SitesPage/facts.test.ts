import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { parseConfigFile } from '../../lib/pure/sites/siteConfig';
import { siteRows } from '../../lib/pure/sites/siteList';
import {
  databaseFactsSql,
  derivedDatabase,
  factsCommand,
  lineageCandidates,
  parseDatabaseFacts,
  parseFacts,
  type FactsRequest,
} from './facts';

const request: FactsRequest = {
  root: '/var/www/kedit2',
  lineages: ['kshop.kovrane.test', 'kedit.kovrane.test'],
  otherRoots: ['/var/www/kpair', "/var/www/it's gone"],
  sharedFiles: ['/etc/nginx/sites-enabled/kpair.conf'],
};

describe('removal facts from the test server', () => {
  const facts = parseFacts(readFileSync(new URL('./fixtures/facts-testhost.txt', import.meta.url), 'utf8'), request);

  it('reads size, owner, lineages, accounts, sudo members and the owners of other roots', () => {
    expect(facts).toMatchObject({
      docSize: '8.0K',
      owner: 'root',
      ownerUid: 0,
      lineages: ['kshop.kovrane.test'],
      sudoMembers: ['kvt_nopw'],
    });
    expect(facts.accounts).toContainEqual({ name: 'kvt_sudo', uid: 1001, home: '/home/kvt_sudo' });
    expect(facts.accounts).toContainEqual({ name: 'www-data', uid: 33, home: '/var/www' });
    // The root that does not exist has no owner line.
    expect([...facts.rootOwners]).toEqual([['/var/www/kpair', 'root']]);
  });

  it("reads a shared file's exact text", () => {
    expect(facts.shared.get('/etc/nginx/sites-enabled/kpair.conf')).toBe(
      'server {\n    listen 80;\n    server_name ka.kovrane.test;\n    root /var/www/kpair-a;\n}\n# the second site of this file\nserver {\n    listen 80;\n    server_name kb.kovrane.test;\n    root /var/www/kpair;\n}\n',
    );
  });

  it('knows nothing of a root it was not asked about, and drops a file that did not come whole', () => {
    const cut = 'echo\n::DU::\n4.0K\n::OWNER::\nkvs 1005\n::SHARED0::\nKOVRANE_B64_BEGIN\nc2VydmVy\n';
    expect(parseFacts(cut, { ...request, root: '' })).toMatchObject({ docSize: '-', owner: '', ownerUid: null });
    expect(parseFacts(cut, request).shared.size).toBe(0);
  });
});

describe('facts command', () => {
  it('quotes every value and leaves out what is not asked', () => {
    const command = factsCommand({ root: "/srv/a'b", lineages: [], otherRoots: [], sharedFiles: [] });
    expect(command).toContain("du -sh --one-file-system -- '/srv/a'\\''b'");
    expect(command).not.toContain('for n in');
    expect(command).not.toContain('for d in');
    expect(factsCommand({ ...request, root: '' })).not.toContain('du ');
  });
});

describe('the site database', () => {
  it.each([
    ['shop.example.com', { dbName: 'shop_example_com', dbUser: 'shop_example_com' }],
    ['blog.mycompany.co.kr', { dbName: 'blog_mycompany_co_kr', dbUser: 'blog_mycompany_c' }],
    ['*.example.com', null],
    ['~^(www\\.)?example\\.com$', null],
  ])('%s', (domain, expected) => expect(derivedDatabase(domain)).toEqual(expected));

  it('asks with a join MariaDB accepts, and escapes every literal', () => {
    const sql = databaseFactsSql('a_b', 'a_b');
    expect(sql).toContain('LEFT JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = s.SCHEMA_NAME');
    expect(sql).not.toContain('USING');
    expect(sql).toContain("GRANTEE = '''a_b''@''localhost'''");
    expect(sql).toContain("NOT IN ('a_b', 'a\\\\_b')");
  });

  it.each<[string, (string | null)[][], object]>([
    [
      'a database with tables',
      [
        ['DB', 'a_com', '12.5'],
        ['USER', '1'],
      ],
      { dbName: 'a_com', dbSize: '12.5 MB', dbUser: 'a_com', otherRights: [] },
    ],
    [
      'a database without tables',
      [
        ['DB', 'a_com', '0'],
        ['USER', '1'],
      ],
      { dbName: 'a_com', dbSize: '0 MB', dbUser: 'a_com' },
    ],
    [
      'a user with rights elsewhere',
      [
        ['DB', 'a_com', '0'],
        ['USER', '1'],
        ['OTHER', 'b_com'],
        ['OTHER', '*'],
      ],
      { dbUser: 'a_com', otherRights: ['b_com', '*'] },
    ],
    ['no database: no user offered either', [['USER', '1']], { dbName: '', dbSize: '-', dbUser: '' }],
    [
      'a database whose user is gone',
      [
        ['DB', 'a_com', '0'],
        ['USER', '0'],
      ],
      { dbName: 'a_com', dbUser: '' },
    ],
  ])('%s', (_case, rows, expected) => {
    expect(parseDatabaseFacts(rows, { dbName: 'a_com', dbUser: 'a_com' })).toMatchObject(expected);
  });
});

describe('certificate lineages', () => {
  it('are the domain and the lineages its certificate paths name, when they are domains', () => {
    const [site] = siteRows([
      parseConfigFile({
        webServer: 'nginx',
        path: '/etc/nginx/sites-enabled/a',
        target: '',
        text: 'server { server_name a.example.com; listen 443 ssl; ssl_certificate /etc/letsencrypt/live/a.example.com-0001/fullchain.pem; }',
      }),
    ]);
    expect(lineageCandidates(site)).toEqual(['a.example.com', 'a.example.com-0001']);
    const [wild] = siteRows([
      parseConfigFile({
        webServer: 'nginx',
        path: '/etc/nginx/sites-enabled/w',
        target: '',
        text: "server { server_name *.example.com; ssl_certificate '/etc/letsencrypt/live/../x/a.pem'; }",
      }),
    ]);
    expect(lineageCandidates(wild)).toEqual([]);
  });
});
