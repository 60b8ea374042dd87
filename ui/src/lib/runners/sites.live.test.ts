// The site kit on the test server through the real core: every template
// accepted by nginx or Apache and served as written, a change that breaks
// the test or the reload put back, and the scan reading what was applied.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ConfigChange } from '../pure/sites/safeApply';
import type { WebServer } from '../pure/sites/siteConfig';
import { renderSiteConfig, type SiteType, type TemplateValues } from '../pure/sites/templates';
import { testhostEnv } from '../../../test-support/core';
import { startLiveCore, sudoServer, type LiveCore } from '../../../test-support/liveCore';

const host = testhostEnv();
const id = 'sites';

describe.skipIf(host === null)('safe apply, scan and templates on the test server (needs KOVRANE_TESTHOST_ENV)', () => {
  let core: LiveCore;
  let kit: typeof import('./safeApply');
  let scan: typeof import('./siteScan');
  const root = async (command: string) =>
    (await core.invoke<{ stdout: string }>('exec_sudo_command', { serverId: id, command })).stdout.replace(/\r/g, '').trim();

  beforeAll(async () => {
    core = await startLiveCore();
    kit = await import('./safeApply');
    scan = await import('./siteScan');
    await core.invoke('connect_server', { config: sudoServer(host!, id) });
    // What site creation enables before it applies a proxy or PHP site on Apache.
    await root('a2enmod -q proxy proxy_http proxy_fcgi setenvif rewrite && systemctl restart apache2 && mkdir -p /var/www/kt-static/sub');
    await root("printf 'kit static\\n' > /var/www/kt-static/index.html; printf 'secret\\n' > /var/www/kt-static/.env");
  }, 120_000);

  afterAll(async () => {
    await root(
      'rm -rf /var/www/kt-static /etc/nginx/sites-enabled/kt-* /etc/nginx/sites-available/kt-* /etc/apache2/sites-enabled/kt-* /etc/apache2/sites-available/kt-*; systemctl reload nginx apache2',
    ).catch(() => {});
    await core?.stop();
  });

  const cases: [WebServer, SiteType, boolean][] = [
    ['nginx', 'node', false],
    ['nginx', 'php', false],
    ['nginx', 'react', false],
    ['nginx', 'html', false],
    ['apache', 'proxy', false],
    ['apache', 'html', true],
    ['apache', 'html', false],
  ];
  const fileOf = (server: WebServer, name: string) =>
    server === 'nginx'
      ? { available: `/etc/nginx/sites-available/${name}`, enabled: `/etc/nginx/sites-enabled/${name}` }
      : { available: `/etc/apache2/sites-available/${name}.conf`, enabled: `/etc/apache2/sites-enabled/${name}.conf` };

  it('applies every template as rendered, serves it, and refuses dot-files', async () => {
    for (const [webServer, siteType, withApp] of cases) {
      const name = `kt-${webServer}-${siteType}${withApp ? '-app' : ''}`;
      const values: TemplateValues = {
        webServer,
        siteType,
        withApp,
        domain: webServer === 'nginx' && siteType === 'html' ? 'kt-static.kovrane.test' : `${name}.kovrane.test`,
        aliases: `www.${name}.kovrane.test`,
        nodePort: '3000',
        proxyPort: '3001',
        webRoot: '/var/www/kt-static',
        phpVersion: '8.2',
      };
      const rendered = renderSiteConfig(values);
      if (!rendered.ok) throw new Error(rendered.error);
      const { available, enabled } = fileOf(webServer, name);
      const result = await kit.safeApply(id, webServer, [
        { write: available, content: `${rendered.text}\n` },
        { link: enabled, to: available },
      ]);
      expect(result, `${name}: ${result.output}`).toMatchObject({ ok: true, state: 'applied' });
      if (webServer === 'apache' && siteType === 'html' && !withApp) {
        // The same site once more on the port this Apache listens on, to be asked for its files.
        const served = fileOf('apache', `${name}-8080`);
        const text = rendered.text.replace('<VirtualHost *:80>', '<VirtualHost *:8080>');
        const again = await kit.safeApply(id, 'apache', [
          { write: served.available, content: `${text}\n` },
          { link: served.enabled, to: served.available },
        ]);
        expect(again, again.output).toMatchObject({ ok: true, state: 'applied' });
      }
    }
    const get = (port: number, name: string, path: string) =>
      root(`curl -s -o /dev/null -w '%{http_code}' -H 'Host: ${name}' http://127.0.0.1:${port}${path}`);
    expect(await root("curl -s -H 'Host: kt-static.kovrane.test' http://127.0.0.1/")).toBe('kit static');
    expect(await get(80, 'kt-static.kovrane.test', '/.env')).toBe('403');
    expect(await get(8080, 'kt-apache-html.kovrane.test', '/index.html')).toBe('200');
    expect(await get(8080, 'kt-apache-html.kovrane.test', '/.env')).toBe('403');
    // No listing of a folder without an index.
    expect(await get(8080, 'kt-apache-html.kovrane.test', '/sub/')).toBe('403');
  }, 180_000);

  it('puts a file back when the test fails, byte for byte, and leaves no new link', async () => {
    const { available, enabled } = fileOf('nginx', 'kt-nginx-html');
    const before = await root(`sha256sum < ${available}`);
    const broken: ConfigChange[] = [{ write: available, content: 'server { listen 80; server_name kt-static.kovrane.test; root /x }\n' }];
    const result = await kit.safeApply(id, 'nginx', [...broken, { link: '/etc/nginx/sites-enabled/kt-new', to: available }]);
    expect(result).toMatchObject({ ok: false, state: 'test-failed' });
    expect(result.test).toMatch(/\[emerg\][^\n]*kt-new:1[\s\S]*test failed/);
    expect(await root(`sha256sum < ${available}`)).toBe(before);
    expect(await root('ls /etc/nginx/sites-enabled/kt-new 2>&1 || true')).toContain('No such file');
    expect(await root(`readlink ${enabled}`)).toBe(available);
    expect(await root("curl -s -H 'Host: kt-static.kovrane.test' http://127.0.0.1/")).toBe('kit static');
  }, 60_000);

  it('puts a file back when nginx passes the test but cannot take the new configuration', async () => {
    // Apache holds port 8080: "nginx -t" passes, the reload cannot bind it.
    const { available } = fileOf('nginx', 'kt-clash');
    const result = await kit.safeApply(id, 'nginx', [
      { write: available, content: 'server { listen 8080; server_name kt-clash.kovrane.test; }\n' },
      { link: '/etc/nginx/sites-enabled/kt-clash', to: available },
    ]);
    expect(result, result.output).toMatchObject({ ok: false, state: 'reload-failed' });
    expect(result.reload).toContain('Address already in use');
    expect(await root('ls /etc/nginx/sites-enabled/ /etc/nginx/sites-available/')).not.toContain('kt-clash');
    expect(await root('systemctl is-active nginx')).toBe('active');
  }, 60_000);

  it('scans what was applied, removes it, and keeps the removed files outside the included folders', async () => {
    const found = await scan.scanSites(id);
    expect(found.sites.map((site) => site.domain)).toEqual(
      expect.arrayContaining(['kt-static.kovrane.test', 'kt-apache-proxy.kovrane.test']),
    );
    const { available, enabled } = fileOf('nginx', 'kt-nginx-html');
    const result = await kit.safeApply(id, 'nginx', [{ remove: enabled }, { remove: available }]);
    expect(result).toMatchObject({ ok: true, state: 'applied' });
    const apache = fileOf('apache', 'kt-apache-html-8080');
    expect(await kit.safeApply(id, 'apache', [{ remove: apache.enabled }, { remove: apache.available }])).toMatchObject({
      ok: true,
      state: 'applied',
    });
    expect(await root("curl -s -o /dev/null -w '%{http_code}' -H 'Host: kt-apache-html.kovrane.test' http://127.0.0.1:8080/.env")).not.toBe(
      '403',
    );
    expect(await root(`grep -rl 'server_name kt-static.kovrane.test' /var/backups/kovrane/ | wc -l`)).not.toBe('0');
    expect((await scan.scanSites(id)).sites.map((site) => site.domain)).not.toContain('kt-static.kovrane.test');
  }, 60_000);
});
