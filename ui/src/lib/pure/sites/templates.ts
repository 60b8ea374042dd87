// The web-server configuration a new site gets, and its landing page. Every
// value is checked before it is put into the text: a value that a
// configuration would read as syntax (a blank, ";", a brace, a quote, "$")
// never reaches it. Every template keeps dot-files (.git, .env, .htpasswd)
// from being served, and the Apache ones list no directories.
import { checkDomain, checkPhpVersion, checkPort, checkSitePath, checkUserName, parseAliasList } from '../validate';
import type { WebServer } from './siteConfig';

export type SiteType = 'html' | 'php' | 'node' | 'python' | 'react' | 'proxy';

export type TemplateKind = 'proxy' | 'php' | 'spa' | 'static';

export interface TemplateValues {
  webServer: WebServer;
  siteType: SiteType;
  /** A web application is installed (WordPress and the rest): it needs PHP. */
  withApp: boolean;
  domain: string;
  /** Further names, blank- or comma-separated, as typed. */
  aliases: string;
  /** The local port of the node type. */
  nodePort: string;
  /** The local port of the proxy type. */
  proxyPort: string;
  /** The directory the site serves. */
  webRoot: string;
  phpVersion: string;
}

export type Rendered = { ok: true; text: string } | { ok: false; error: string };

/** Which template a site gets. */
export function templateKind(webServer: WebServer, siteType: SiteType, withApp: boolean): TemplateKind {
  if (siteType === 'node' || siteType === 'proxy') return 'proxy';
  if (siteType === 'php' || withApp) return 'php';
  if (siteType === 'react' && webServer === 'nginx') return 'spa';
  return 'static';
}

/** nginx: a request for any dot-file or dot-folder but /.well-known (certificate challenges) is refused. */
const NGINX_DOTFILES = ['    location ~ /\\.(?!well-known) {', '        deny all;', '    }'];
const APACHE_DOTFILES = ['    <LocationMatch "/\\.(?!well-known)">', '        Require all denied', '    </LocationMatch>'];

function nginxTemplate(
  kind: TemplateKind,
  v: { domain: string; aliases: string; port: string; webRoot: string; phpVersion: string },
): string[] {
  const head = ['server {', '    listen 80;', `    server_name ${v.domain} ${v.aliases};`];
  switch (kind) {
    case 'proxy':
      return [
        ...head,
        '    location / {',
        `        proxy_pass http://127.0.0.1:${v.port};`,
        '        proxy_http_version 1.1;',
        '        proxy_set_header Upgrade $http_upgrade;',
        "        proxy_set_header Connection 'upgrade';",
        '        proxy_set_header Host $host;',
        '        proxy_set_header X-Real-IP $remote_addr;',
        '    }',
        ...NGINX_DOTFILES,
        '}',
      ];
    case 'php':
      return [
        ...head,
        `    root ${v.webRoot};`,
        '    index index.php index.html;',
        '    client_max_body_size 64M;',
        '',
        '    location / {',
        '        try_files $uri $uri/ /index.php?$query_string;',
        '    }',
        ...NGINX_DOTFILES,
        '    location ~ \\.php$ {',
        `        fastcgi_pass unix:/run/php/php${v.phpVersion}-fpm.sock;`,
        '        fastcgi_param SCRIPT_FILENAME $document_root$fastcgi_script_name;',
        '        include fastcgi_params;',
        '    }',
        '    location ~* \\.(js|css|png|jpg|jpeg|gif|ico|svg|woff2?)$ {',
        '        expires 30d;',
        '    }',
        '}',
      ];
    case 'spa':
    case 'static':
      return [
        ...head,
        `    root ${v.webRoot};`,
        '    index index.html;',
        '    location / {',
        kind === 'spa' ? '        try_files $uri $uri/ /index.html;' : '        try_files $uri $uri/ =404;',
        '    }',
        ...NGINX_DOTFILES,
        '}',
      ];
  }
}

function apacheTemplate(
  kind: TemplateKind,
  v: { domain: string; aliases: string; port: string; webRoot: string; phpVersion: string },
): string[] {
  const head = ['<VirtualHost *:80>', `    ServerName ${v.domain}`, v.aliases ? `    ServerAlias ${v.aliases}` : '    '];
  if (kind === 'proxy') {
    return [
      ...head,
      '    ProxyPreserveHost On',
      `    ProxyPass / http://127.0.0.1:${v.port}/`,
      `    ProxyPassReverse / http://127.0.0.1:${v.port}/`,
      ...APACHE_DOTFILES,
      '</VirtualHost>',
    ];
  }
  const site = [
    ...head,
    `    DocumentRoot ${v.webRoot}`,
    `    <Directory ${v.webRoot}>`,
    '        Options -Indexes +FollowSymLinks',
    '        AllowOverride All',
    '        Require all granted',
    '    </Directory>',
    ...APACHE_DOTFILES,
  ];
  if (kind === 'php') {
    site.push(
      '    <FilesMatch \\.php$>',
      `        SetHandler "proxy:unix:/run/php/php${v.phpVersion}-fpm.sock|fcgi://localhost"`,
      '    </FilesMatch>',
    );
  }
  return [...site, '</VirtualHost>'];
}

/** The configuration text of a new site, or the first value that may not go into it. */
export function renderSiteConfig(values: TemplateValues): Rendered {
  const kind = templateKind(values.webServer, values.siteType, values.withApp);
  const domainError = checkDomain(values.domain);
  if (domainError) return { ok: false, error: domainError };
  const aliases = parseAliasList(values.aliases);
  if ('error' in aliases) return { ok: false, error: aliases.error };
  const port = values.siteType === 'node' ? values.nodePort : values.proxyPort;
  if (kind === 'proxy') {
    const portError = checkPort(port);
    if (portError) return { ok: false, error: portError };
  } else {
    const pathError = checkSitePath(values.webRoot);
    if (pathError) return { ok: false, error: pathError };
  }
  if (kind === 'php') {
    const phpError = checkPhpVersion(values.phpVersion);
    if (phpError) return { ok: false, error: phpError };
  }
  const filled = {
    domain: values.domain,
    aliases: aliases.aliases.join(' '),
    port,
    webRoot: values.webRoot,
    phpVersion: values.phpVersion,
  };
  const text = (values.webServer === 'nginx' ? nginxTemplate(kind, filled) : apacheTemplate(kind, filled)).join('\n');
  return { ok: true, text };
}

export interface LandingValues {
  domain: string;
  webServer: WebServer;
  owner: string;
  webRoot: string;
}

function html(text: string): string {
  return text.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

const LANDING_HEAD = [
  '<!DOCTYPE html>',
  '<html lang="ko">',
  '<head>',
  '<meta charset="UTF-8"><meta name="viewport" content="width=device-width,initial-scale=1">',
];

const LANDING_STYLE = [
  '<style>',
  '*{margin:0;padding:0;box-sizing:border-box}',
  "body{font-family:-apple-system,BlinkMacSystemFont,'Segoe UI',Roboto,sans-serif;background:#0a0e17;color:#e2e8f0;min-height:100vh;display:flex;align-items:center;justify-content:center;overflow:hidden}",
  '.bg{position:fixed;inset:0;z-index:0}',
  ".bg::before{content:'';position:absolute;top:-50%;left:-50%;width:200%;height:200%;background:radial-gradient(ellipse at 30% 20%,rgba(59,130,246,.08) 0%,transparent 50%),radial-gradient(ellipse at 70% 80%,rgba(139,92,246,.06) 0%,transparent 50%)}",
  '.container{position:relative;z-index:1;text-align:center;padding:3rem;max-width:540px}',
  '.icon{width:64px;height:64px;margin:0 auto 2rem;border-radius:16px;background:linear-gradient(135deg,#3b82f6,#8b5cf6);display:flex;align-items:center;justify-content:center;box-shadow:0 8px 32px rgba(59,130,246,.25)}',
  '.icon svg{width:32px;height:32px;fill:none;stroke:#fff;stroke-width:2;stroke-linecap:round;stroke-linejoin:round}',
  'h1{font-size:1.75rem;font-weight:700;margin-bottom:.5rem;background:linear-gradient(135deg,#e2e8f0,#94a3b8);-webkit-background-clip:text;-webkit-text-fill-color:transparent}',
  ".domain{font-size:.875rem;color:#64748b;margin-bottom:2rem;font-family:'SF Mono',Consolas,monospace;background:rgba(255,255,255,.04);display:inline-block;padding:.375rem 1rem;border-radius:8px;border:1px solid rgba(255,255,255,.06)}",
  '.status{display:flex;align-items:center;justify-content:center;gap:.5rem;margin-bottom:2rem}',
  '.dot{width:8px;height:8px;border-radius:50%;background:#22c55e;box-shadow:0 0 8px rgba(34,197,94,.5);animation:pulse 2s infinite}',
  '.status span{font-size:.8125rem;color:#22c55e;font-weight:500}',
  '.info{display:grid;grid-template-columns:1fr 1fr;gap:.75rem;margin-bottom:2rem}',
  '.info-card{background:rgba(255,255,255,.03);border:1px solid rgba(255,255,255,.06);border-radius:10px;padding:.875rem}',
  '.info-card .label{font-size:.6875rem;color:#64748b;text-transform:uppercase;letter-spacing:.05em;margin-bottom:.25rem}',
  '.info-card .value{font-size:.8125rem;color:#cbd5e1;font-weight:500}',
  '.footer{font-size:.6875rem;color:#334155}',
  '.footer a{color:#3b82f6;text-decoration:none}',
  '@keyframes pulse{0%,100%{opacity:1}50%{opacity:.4}}',
  '</style>',
  '</head>',
];

/** The page a new site without an application shows, or the first value that may not go into it. */
export function renderLandingPage(values: LandingValues): Rendered {
  const error = checkDomain(values.domain) ?? checkUserName(values.owner) ?? checkSitePath(values.webRoot);
  if (error) return { ok: false, error };
  const label = values.webServer === 'nginx' ? 'Nginx' : 'Apache';
  const card = (name: string, value: string) =>
    `<div class="info-card"><div class="label">${name}</div><div class="value">${html(value)}</div></div>`;
  const text = [
    ...LANDING_HEAD,
    `<title>${html(values.domain)}</title>`,
    ...LANDING_STYLE,
    '<body>',
    '<div class="bg"></div>',
    '<div class="container">',
    '<div class="icon"><svg viewBox="0 0 24 24"><path d="M22 12A10 10 0 1 1 12 2a10 10 0 0 1 10 10z"/><path d="M2 12h20M12 2a15.3 15.3 0 0 1 4 10 15.3 15.3 0 0 1-4 10 15.3 15.3 0 0 1-4-10A15.3 15.3 0 0 1 12 2z"/></svg></div>',
    '<h1>서버 구성 완료</h1>',
    `<div class="domain">${html(values.domain)}</div>`,
    '<div class="status"><div class="dot"></div><span>서버 정상 작동중</span></div>',
    '<div class="info">',
    card('Web Server', label),
    card('Owner', values.owner),
    card('Document Root', values.webRoot),
    card('Status', 'Ready'),
    '</div>',
    '<div class="footer">Managed by <a href="#">Kovrane</a></div>',
    '</div>',
    '</body>',
    '</html>',
  ].join('\n');
  return { ok: true, text };
}
