import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The page's policy allows no WebSocket but its own origin. The dev server
// alone talks to the relay on a loopback port chosen at run time, so only the
// served (never the built) document gets that extra source.
function relayConnectSourceInDev(): Plugin {
  return {
    name: 'kovrane-dev-relay-csp',
    apply: 'serve',
    transformIndexHtml(html) {
      const patched = html.replace("connect-src 'self'", "connect-src 'self' ws://127.0.0.1:*");
      if (patched === html) throw new Error('index.html has no connect-src to extend for the relay');
      return patched;
    },
  };
}

export default defineConfig({
  // Relative asset paths: the desktop program serves the bundle under kovrane://app/.
  base: './',
  // JSX through esbuild alone: the React refresh plugin injects an inline
  // script in dev, which the page's script-src 'self' refuses.
  esbuild: { jsx: 'automatic' },
  plugins: [relayConnectSourceInDev()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // No inline module-preload polyfill: the policy allows no inline script.
    modulePreload: { polyfill: false },
  },
  server: { host: '127.0.0.1', strictPort: false },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'relay/**/*.test.ts'],
    environment: 'node',
    testTimeout: 30000,
    hookTimeout: 30000,
  },
});
