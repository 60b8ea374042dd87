// The page's Content-Security-Policy: strict in the document, and only the
// dev server's copy also lets the page reach the relay.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function policyOf(html: string): string {
  const match = /http-equiv="Content-Security-Policy"\s+content="([^"]*)"/.exec(html);
  if (!match) throw new Error('no Content-Security-Policy meta tag');
  return match[1];
}

const STRICT =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "font-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'";

describe('content security policy', () => {
  let server: ViteDevServer;
  beforeAll(async () => {
    server = await createServer({ root: uiRoot, configFile: path.join(uiRoot, 'vite.config.ts'), server: { port: 0 }, logLevel: 'silent' });
    await server.listen();
  });
  afterAll(() => server.close());

  it('allows no inline or remote script, no eval and no socket but its own origin in the document', () => {
    expect(policyOf(readFileSync(path.join(uiRoot, 'index.html'), 'utf8'))).toBe(STRICT);
  });

  it("lets the dev server's page reach the relay on 127.0.0.1, and nothing more", async () => {
    const html = await (await fetch(`${server.resolvedUrls!.local[0]}`)).text();
    expect(policyOf(html)).toBe(STRICT.replace("connect-src 'self'", "connect-src 'self' ws://127.0.0.1:*"));
    // Nothing inline may come with the dev server's additions either.
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/);
  });
});
