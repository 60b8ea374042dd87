import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { readApache, readNginx } from './confTree';
import { includeCommand, parseScan, scanCommand } from './scan';
import { includePattern, parseConfigFile, pendingIncludes, type ConfigText } from './siteConfig';
import { buildScan, siteRows } from './siteList';

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8');
const MARKER = '::KOVRANE-SCAN-0123456789abcdef01234567::';

const nginx = (path: string, text: string): ConfigText => ({
  webServer: 'nginx',
  path: `/etc/nginx/sites-enabled/${path}`,
  target: '',
  text,
});
const apache = (path: string, text: string): ConfigText => ({
  webServer: 'apache',
  path: `/etc/apache2/sites-enabled/${path}`,
  target: '',
  text,
});
const blocksOf = (file: ConfigText, includes = new Map()) => parseConfigFile(file, includes).blocks;

describe('the scan of the test server (certbot-made nginx and Apache sites, hand-made ones beside them)', () => {
  const scan = parseScan(fixture('scan-testhost.txt'), MARKER);
  const included = parseScan(fixture('include-testhost.txt'), MARKER);

  it('reads every file, ending at the final marker', () => {
    expect(scan.complete).toBe(true);
    expect(scan.files.map((file) => `${file.webServer} ${file.path}`)).toEqual([
      'nginx /etc/nginx/sites-enabled/catchall',
      'nginx /etc/nginx/sites-enabled/default',
      'nginx /etc/nginx/sites-enabled/dual',
      'nginx /etc/nginx/sites-enabled/dual.bak',
      'nginx /etc/nginx/sites-enabled/inc.kovrane.test',
      'nginx /etc/nginx/sites-enabled/plain-8081',
      'nginx /etc/nginx/sites-enabled/shop.kovrane.test',
      'apache /etc/apache2/sites-enabled/000-default.conf',
      'apache /etc/apache2/sites-enabled/blog.kovrane.test-le-ssl.conf',
      'apache /etc/apache2/sites-enabled/blog.kovrane.test.conf',
      'apache /etc/apache2/sites-enabled/dual.conf',
    ]);
    expect(scan.files[1].target).toBe('/etc/nginx/sites-available/default');
    // certbot leaves the nginx file without a final line break: the text is the file's, nothing added.
    expect(scan.files[6].text.endsWith('\n\n\n\n\n}')).toBe(true);
  });

  it('asks for the snippets the enabled files include, and only those under /etc/nginx', () => {
    expect(pendingIncludes(scan.files, new Map()).sort()).toEqual([
      '/etc/nginx/snippets/fastcgi-php.conf',
      '/etc/nginx/snippets/inc-site.conf',
    ]);
    // fastcgi-php.conf includes fastcgi.conf in turn: asked for once that file is known.
    expect(pendingIncludes(scan.files, included.includes)).toContain('/etc/nginx/fastcgi.conf');
  });

  it('makes one row per site, as the servers would serve them', () => {
    const includes = new Map([
      ...included.includes,
      ['/etc/nginx/snippets/inc-site.conf', included.includes.get('/etc/nginx/snippets/inc-*.conf')!],
    ]);
    const result = buildScan(scan.files, includes);
    expect(result.backups).toEqual(['/etc/nginx/sites-enabled/dual.bak']);
    expect(
      result.sites.map(({ domain, webServer, configPath, hasSSL, documentRoot, files, names, certificates }) => ({
        domain,
        webServer,
        configPath,
        hasSSL,
        documentRoot,
        files,
        names,
        certificates,
      })),
    ).toEqual([
      {
        domain: 'dual.kovrane.test',
        webServer: 'nginx',
        configPath: '/etc/nginx/sites-enabled/dual',
        hasSSL: false,
        documentRoot: '/var/www/dual',
        files: ['/etc/nginx/sites-enabled/dual'],
        names: ['dual.kovrane.test'],
        certificates: [],
      },
      {
        // Root, port and certificate come from the included snippet.
        domain: 'inc.kovrane.test',
        webServer: 'nginx',
        configPath: '/etc/nginx/sites-enabled/inc.kovrane.test',
        hasSSL: true,
        documentRoot: '/var/www/inc',
        files: ['/etc/nginx/sites-enabled/inc.kovrane.test'],
        names: ['inc.kovrane.test'],
        certificates: ['/etc/ssl/certs/ssl-cert-snakeoil.pem'],
      },
      {
        domain: 'plain-8081',
        webServer: 'nginx',
        configPath: '/etc/nginx/sites-enabled/plain-8081',
        hasSSL: false,
        documentRoot: '/var/www/plain',
        files: ['/etc/nginx/sites-enabled/plain-8081'],
        names: ['plain-8081'],
        certificates: [],
      },
      {
        // The TLS block and certbot's redirect block: one row; the root is the server's, not the ACME location's.
        domain: 'shop.kovrane.test',
        webServer: 'nginx',
        configPath: '/etc/nginx/sites-enabled/shop.kovrane.test',
        hasSSL: true,
        documentRoot: '/var/www/shop',
        files: ['/etc/nginx/sites-enabled/shop.kovrane.test'],
        names: ['shop.kovrane.test', 'www.shop.kovrane.test'],
        certificates: ['/etc/letsencrypt/live/shop.kovrane.test/fullchain.pem'],
      },
      {
        // certbot's "-le-ssl" file and the plain one: one row, quotes gone from the root.
        domain: 'blog.kovrane.test',
        webServer: 'apache',
        configPath: '/etc/apache2/sites-enabled/blog.kovrane.test-le-ssl.conf',
        hasSSL: true,
        documentRoot: '/var/www/blog',
        files: ['/etc/apache2/sites-enabled/blog.kovrane.test-le-ssl.conf', '/etc/apache2/sites-enabled/blog.kovrane.test.conf'],
        names: ['blog.kovrane.test', 'www.blog.kovrane.test'],
        certificates: ['/etc/letsencrypt/live/blog.kovrane.test/fullchain.pem'],
      },
    ]);
    // The same name in Apache is left out of the list, but its block is known (for the removal's root checks).
    expect(result.files.find((file) => file.path.endsWith('dual.conf'))?.blocks[0].root).toBe('/var/www/dual-apache');
  });

  it('keeps the include unread when the snippet was not fetched', () => {
    const inc = scan.files.find((file) => file.path.endsWith('inc.kovrane.test'))!;
    expect(blocksOf(inc)[0]).toMatchObject({ root: '', tls: false, ports: [80] });
  });

  it("reads Debian's default-ssl virtual host under its IfModule", () => {
    const [block] = blocksOf(apache('default-ssl.conf', fixture('apache-default-ssl.conf')));
    expect(block).toMatchObject({
      names: [],
      root: '/var/www/html',
      ports: [443],
      tls: true,
      certificates: ['/etc/ssl/certs/ssl-cert-snakeoil.pem'],
    });
  });
});

describe('hand-made configurations', () => {
  it.each([
    [
      'commented directives and a "#" inside a word or quotes',
      nginx(
        'a',
        '# server_name old.example.com;\nserver {\n  server_name a.example.com; # b.example.com\n  root "/var/www/a #1";\n  add_header X-Tag a#b;\n}\n',
      ),
      { names: ['a.example.com'], root: '/var/www/a #1' },
    ],
    [
      'the first root of a location is not the server root',
      nginx('a', 'server { server_name a.example.com; location /.well-known/ { root /var/www/html; } root /srv/a; }'),
      { names: ['a.example.com'], root: '/srv/a' },
    ],
    [
      'a server without a root of its own',
      nginx('a', 'server { server_name a.example.com; location / { root /var/www/html; } }'),
      { root: '' },
    ],
    [
      'quoted names, escaped quotes, ${var} and a regular expression with braces',
      nginx(
        'a',
        'server { server_name "a.example.com" \'b.example.com\' ~^(?<sub>\\w+)\\.example\\.org$; set $x "say \\"hi\\""; root /var/www/${x}; }',
      ),
      { names: ['a.example.com', 'b.example.com', '~^(?<sub>\\w+)\\.example\\.org$'], root: '/var/www/${x}' },
    ],
    [
      'listen forms',
      nginx(
        'a',
        'server { listen [::]:443 ssl http2; listen 127.0.0.1:8080; listen unix:/run/a.sock; listen localhost; server_name a.example.com; }',
      ),
      { ports: [443, 8080, 80], tls: true },
    ],
    ['"ssl on" without a TLS port', nginx('a', 'server { listen 8443; ssl on; server_name a.example.com; }'), { ports: [8443], tls: true }],
    [
      'server blocks inside an http block',
      nginx('a', 'http { server { server_name a.example.com; root /a; } }'),
      { names: ['a.example.com'], root: '/a' },
    ],
    [
      'Apache: ServerName with scheme and port, quoted DocumentRoot with a blank, continued line',
      apache(
        'a.conf',
        '<VirtualHost 10.0.0.1:8080 [::1]:8080>\n  ServerName https://a.example.com:8080\n  ServerAlias b.example.com \\\n     c.example.com:80\n  DocumentRoot "/var/www/my site"\n</VirtualHost>\n',
      ),
      { names: ['a.example.com', 'b.example.com', 'c.example.com'], root: '/var/www/my site', ports: [8080, 8080], tls: false },
    ],
    [
      'Apache: comments, lower-case names, SSLEngine on a non-443 port, a Directory section',
      apache(
        'a.conf',
        '# ServerName old.example.com\n<virtualhost *:8443>\n  #DocumentRoot /wrong\n  servername a.example.com\n  sslengine On\n  <Directory /var/www/a>\n    DocumentRoot /nested\n  </Directory>\n  documentroot /var/www/a\n</virtualhost>',
      ),
      { names: ['a.example.com'], root: '/var/www/a', ports: [8443], tls: true },
    ],
    [
      'Apache: "443" in a comment or a path makes no TLS site',
      apache(
        'a.conf',
        '<VirtualHost *:80>\n  ServerName a.example.com\n  # moved from :443\n  DocumentRoot /var/www/site443\n</VirtualHost>',
      ),
      { tls: false, root: '/var/www/site443' },
    ],
  ])('%s', (_case, file, expected) => {
    expect(blocksOf(file)[0]).toMatchObject(expected);
  });

  it('knows where each server block lies in its file, to cut it out whole', () => {
    const text =
      'server {\n  server_name a.example.com;\n}\n\n# b\nserver {\n  server_name b.example.com;\n  location / { return 200 "}"; }\n}\n';
    const [a, b] = blocksOf(nginx('ab', text));
    expect(text.slice(a.start, a.end)).toBe('server {\n  server_name a.example.com;\n}');
    expect(text.slice(b.start, b.end)).toBe('server {\n  server_name b.example.com;\n  location / { return 200 "}"; }\n}');
    const vhosts = '<IfModule mod_ssl.c>\n  <VirtualHost *:443>\n    ServerName a.example.com\n  </VirtualHost>\n</IfModule>\n';
    const [v] = blocksOf(apache('a.conf', vhosts));
    expect(vhosts.slice(v.start, v.end)).toBe('<VirtualHost *:443>\n    ServerName a.example.com\n  </VirtualHost>\n');
  });

  it('follows nested includes under the server folder, and no further than a few levels', () => {
    const includes = new Map([
      ['/etc/nginx/snippets/one.conf', [{ path: '/etc/nginx/snippets/one.conf', text: 'include snippets/two.conf;' }]],
      ['/etc/nginx/snippets/two.conf', [{ path: '/etc/nginx/snippets/two.conf', text: 'root /srv/two;' }]],
      ['/etc/nginx/snippets/loop.conf', [{ path: '/etc/nginx/snippets/loop.conf', text: 'include snippets/loop.conf; listen 81;' }]],
    ]);
    expect(blocksOf(nginx('a', 'server { server_name a.example.com; include snippets/one.conf; }'), includes)[0].root).toBe('/srv/two');
    // A file that includes itself ends at the depth limit.
    expect(blocksOf(nginx('a', 'server { server_name a.example.com; include /etc/nginx/snippets/loop.conf; }'), includes)[0].ports).toEqual(
      Array(8).fill(81),
    );
  });

  it.each([
    ['nginx', 'snippets/a.conf', '/etc/nginx/snippets/a.conf'],
    ['nginx', '/etc/nginx/conf.d/*.conf', '/etc/nginx/conf.d/*.conf'],
    ['apache', 'conf-available/x.conf', '/etc/apache2/conf-available/x.conf'],
    ['nginx', '/etc/letsencrypt/options-ssl-nginx.conf', null],
    ['nginx', '/etc/nginx/../shadow', null],
    ['nginx', 'snippets/$(reboot).conf', null],
    ['nginx', 'snippets/a b.conf', null],
    ['apache', '/etc/nginx/x.conf', null],
  ] as const)('include of %s "%s" is followed as %s', (server, argument, expected) => {
    expect(includePattern(server, argument)).toBe(expected);
  });
});

describe('rows', () => {
  const rows = (...files: ConfigText[]) => siteRows(files.map((file) => parseConfigFile(file)));

  it('skips the default sites, catch-all blocks and backups; names a file without server_name after itself', () => {
    expect(
      rows(
        nginx('default', 'server { server_name d.example.com; }'),
        nginx('catch', 'server { server_name _; }'),
        nginx('x.bak', 'server { server_name x.example.com; }'),
        nginx('noname', 'server { listen 81; root /srv/n; }'),
        nginx('upstreams', 'upstream app { server 127.0.0.1:3000; }'),
        apache('000-default.conf', '<VirtualHost *:80>\nServerName z.example.com\n</VirtualHost>'),
        apache('bare.conf', '<VirtualHost *:80>\nDocumentRoot /srv/b\n</VirtualHost>'),
        apache('notloaded', '<VirtualHost *:80>\nServerName n.example.com\n</VirtualHost>'),
      ).map((site) => [site.domain, site.documentRoot]),
    ).toEqual([
      ['noname', '/srv/n'],
      ['bare', '/srv/b'],
    ]);
  });

  it('gives one file with two sites two rows, each with its own root and TLS', () => {
    const both = rows(
      nginx(
        'two',
        'server { server_name a.example.com; root /srv/a; listen 443 ssl; }\nserver { server_name _ b.example.com; root /srv/b; }',
      ),
    );
    expect(both.map((site) => [site.domain, site.documentRoot, site.hasSSL, site.configPath])).toEqual([
      ['a.example.com', '/srv/a', true, '/etc/nginx/sites-enabled/two'],
      ['b.example.com', '/srv/b', false, '/etc/nginx/sites-enabled/two'],
    ]);
  });
});

describe('scan commands', () => {
  it('read both sites-enabled folders and the included files, every path a word of its own', () => {
    expect(scanCommand(MARKER)).toContain(`m='${MARKER}'`);
    expect(scanCommand(MARKER)).toContain('for f in /etc/apache2/sites-enabled/*; do [ -f "$f" ] || continue;');
    const command = includeCommand(['/etc/nginx/snippets/*.conf', "/etc/nginx/a';reboot;'"], MARKER);
    expect(command).toContain("printf '%s\\n' \"$m\" INCLUDE '/etc/nginx/snippets/*.conf'\nfor f in /etc/nginx/snippets/*.conf; do");
    expect(command).not.toContain('reboot');
  });

  it('treats a cut-off scan as incomplete and a marker-like line in a file as text', () => {
    const cut = parseScan(`${MARKER}\nnginx\n/etc/nginx/sites-enabled/a\n/etc/nginx/sites-enabled/a\nserver {`, MARKER);
    expect(cut).toMatchObject({ complete: false, files: [{ text: 'server {' }] });
    const spoof = parseScan(`${MARKER}\nnginx\n/e/a\n/e/a\n::KOVRANE-SCAN-0000::\nDONE\n${MARKER}\nDONE\n`, MARKER);
    expect(spoof.files[0].text).toBe('::KOVRANE-SCAN-0000::\nDONE');
  });
});

describe('readers', () => {
  it('never throw on broken text', () => {
    for (const text of ['server {', '}}}', 'server { listen', '"unterminated', '<VirtualHost', '</VirtualHost>', 'a \\']) {
      expect(() => readNginx(text, 'x')).not.toThrow();
      expect(() => readApache(text, 'x')).not.toThrow();
    }
  });
});
