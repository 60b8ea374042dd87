import { describe, expect, it } from 'vitest';
import { renderLandingPage, renderSiteConfig, templateKind, type SiteType, type TemplateValues } from './templates';

const base: TemplateValues = {
  webServer: 'nginx',
  siteType: 'html',
  withApp: false,
  domain: 'example.com',
  aliases: '',
  nodePort: '3000',
  proxyPort: '8080',
  webRoot: '/var/www/example.com',
  phpVersion: '8.2',
};

const text = (values: Partial<TemplateValues>) => {
  const rendered = renderSiteConfig({ ...base, ...values });
  if (!rendered.ok) throw new Error(rendered.error);
  return rendered.text;
};

describe('nginx templates', () => {
  it('proxy, for a Node.js site on its node port', () => {
    expect(text({ siteType: 'node', aliases: 'www.example.com' })).toBe(
      [
        'server {',
        '    listen 80;',
        '    server_name example.com www.example.com;',
        '    location / {',
        '        proxy_pass http://127.0.0.1:3000;',
        '        proxy_http_version 1.1;',
        '        proxy_set_header Upgrade $http_upgrade;',
        "        proxy_set_header Connection 'upgrade';",
        '        proxy_set_header Host $host;',
        '        proxy_set_header X-Real-IP $remote_addr;',
        '    }',
        '    location ~ /\\.(?!well-known) {',
        '        deny all;',
        '    }',
        '}',
      ].join('\n'),
    );
  });

  it('PHP (dot-files refused before the PHP location matches them)', () => {
    expect(text({ siteType: 'php', aliases: 'www.example.com, blog.example.com' })).toBe(
      [
        'server {',
        '    listen 80;',
        '    server_name example.com www.example.com blog.example.com;',
        '    root /var/www/example.com;',
        '    index index.php index.html;',
        '    client_max_body_size 64M;',
        '',
        '    location / {',
        '        try_files $uri $uri/ /index.php?$query_string;',
        '    }',
        '    location ~ /\\.(?!well-known) {',
        '        deny all;',
        '    }',
        '    location ~ \\.php$ {',
        '        fastcgi_pass unix:/run/php/php8.2-fpm.sock;',
        '        fastcgi_param SCRIPT_FILENAME $document_root$fastcgi_script_name;',
        '        include fastcgi_params;',
        '    }',
        '    location ~* \\.(js|css|png|jpg|jpeg|gif|ico|svg|woff2?)$ {',
        '        expires 30d;',
        '    }',
        '}',
      ].join('\n'),
    );
  });

  it('single-page and static; with no aliases the name line keeps its space before ";"', () => {
    const tail = (tryFiles: string) => [
      'server {',
      '    listen 80;',
      '    server_name example.com ;',
      '    root /var/www/example.com;',
      '    index index.html;',
      '    location / {',
      `        try_files ${tryFiles};`,
      '    }',
      '    location ~ /\\.(?!well-known) {',
      '        deny all;',
      '    }',
      '}',
    ];
    expect(text({ siteType: 'react' })).toBe(tail('$uri $uri/ /index.html').join('\n'));
    expect(text({ siteType: 'html' })).toBe(tail('$uri $uri/ =404').join('\n'));
  });
});

describe('Apache templates', () => {
  it('proxy, on the proxy port', () => {
    expect(text({ webServer: 'apache', siteType: 'proxy', aliases: 'www.example.com' })).toBe(
      [
        '<VirtualHost *:80>',
        '    ServerName example.com',
        '    ServerAlias www.example.com',
        '    ProxyPreserveHost On',
        '    ProxyPass / http://127.0.0.1:8080/',
        '    ProxyPassReverse / http://127.0.0.1:8080/',
        '    <LocationMatch "/\\.(?!well-known)">',
        '        Require all denied',
        '    </LocationMatch>',
        '</VirtualHost>',
      ].join('\n'),
    );
  });

  it('PHP, and static without aliases (a line of four spaces)', () => {
    const site = [
      '<VirtualHost *:80>',
      '    ServerName example.com',
      '    ',
      '    DocumentRoot /var/www/example.com',
      '    <Directory /var/www/example.com>',
      '        Options -Indexes +FollowSymLinks',
      '        AllowOverride All',
      '        Require all granted',
      '    </Directory>',
      '    <LocationMatch "/\\.(?!well-known)">',
      '        Require all denied',
      '    </LocationMatch>',
    ];
    expect(text({ webServer: 'apache', siteType: 'html', withApp: true })).toBe(
      [
        ...site,
        '    <FilesMatch \\.php$>',
        '        SetHandler "proxy:unix:/run/php/php8.2-fpm.sock|fcgi://localhost"',
        '    </FilesMatch>',
        '</VirtualHost>',
      ].join('\n'),
    );
    expect(text({ webServer: 'apache', siteType: 'react' })).toBe([...site, '</VirtualHost>'].join('\n'));
  });
});

describe('template choice', () => {
  it.each([
    ['nginx', 'node', false, 'proxy'],
    ['nginx', 'proxy', true, 'proxy'],
    ['nginx', 'php', false, 'php'],
    ['nginx', 'html', true, 'php'],
    ['nginx', 'react', true, 'php'],
    ['nginx', 'react', false, 'spa'],
    ['nginx', 'html', false, 'static'],
    ['nginx', 'python', false, 'static'],
    ['apache', 'node', false, 'proxy'],
    ['apache', 'python', true, 'php'],
    ['apache', 'react', false, 'static'],
    ['apache', 'python', false, 'static'],
  ] as const)('%s, %s, application %s: %s', (webServer, siteType, withApp, kind) => {
    expect(templateKind(webServer, siteType as SiteType, withApp)).toBe(kind);
  });

  it('takes the node port for node and the proxy port for proxy', () => {
    expect(text({ siteType: 'node' })).toContain('proxy_pass http://127.0.0.1:3000;');
    expect(text({ siteType: 'proxy' })).toContain('proxy_pass http://127.0.0.1:8080;');
  });
});

describe('values that may not enter a configuration', () => {
  it.each<[string, Partial<TemplateValues>]>([
    ['a domain with a directive', { domain: 'a.com; include /etc/shadow' }],
    ['an alias with a directive', { aliases: 'www.a.com;}server{' }],
    ['a wildcard alias', { aliases: '*.example.com' }],
    ['a port with a directive', { siteType: 'proxy', proxyPort: '3000; include x' }],
    ['a port out of range', { siteType: 'node', nodePort: '70000' }],
    ['a root with a blank', { webRoot: '/var/www/my site' }],
    ['a root with a variable', { webRoot: '/var/www/$host' }],
    ['a root with a brace', { webRoot: '/var/www/a}' }],
    ['a relative root', { webRoot: 'var/www/a' }],
    ['a root with ".."', { webRoot: '/var/www/../../etc' }],
    ['a PHP version with a path', { siteType: 'php', phpVersion: '8.2-fpm.sock;' }],
  ])('%s', (_case, values) => {
    expect(renderSiteConfig({ ...base, ...values })).toEqual({ ok: false, error: expect.any(String) });
  });

  it('does not check what the chosen template does not use', () => {
    expect(renderSiteConfig({ ...base, siteType: 'proxy', webRoot: '', phpVersion: '' }).ok).toBe(true);
    expect(renderSiteConfig({ ...base, siteType: 'html', proxyPort: 'x', phpVersion: 'x' }).ok).toBe(true);
  });
});

describe('landing page', () => {
  it('fills domain, server, owner and root into the fixed page', () => {
    const page = renderLandingPage({ domain: 'example.com', webServer: 'apache', owner: 'www-data', webRoot: '/var/www/example.com' });
    if (!page.ok) throw new Error(page.error);
    const lines = page.text.split('\n');
    expect(lines).toHaveLength(44);
    expect(lines[4]).toBe('<title>example.com</title>');
    expect(lines[32]).toBe('<div class="domain">example.com</div>');
    expect(lines.slice(35, 39)).toEqual([
      '<div class="info-card"><div class="label">Web Server</div><div class="value">Apache</div></div>',
      '<div class="info-card"><div class="label">Owner</div><div class="value">www-data</div></div>',
      '<div class="info-card"><div class="label">Document Root</div><div class="value">/var/www/example.com</div></div>',
      '<div class="info-card"><div class="label">Status</div><div class="value">Ready</div></div>',
    ]);
    expect(lines[43]).toBe('</html>');
  });

  it('refuses values that are no domain, user or plain path', () => {
    expect(renderLandingPage({ domain: '<b>x</b>.com', webServer: 'nginx', owner: 'www-data', webRoot: '/var/www/x' }).ok).toBe(false);
    expect(renderLandingPage({ domain: 'x.com', webServer: 'nginx', owner: 'a"b', webRoot: '/var/www/x' }).ok).toBe(false);
  });
});
