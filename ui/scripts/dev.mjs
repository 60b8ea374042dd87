// npm run dev: the relay (with the real core) and the Vite dev server. The
// page's address carries the relay's token in its fragment (kept out of the
// served files and of every request), and the token grants every command of
// the core. So the address is only printed for the operator to open: handed
// to a browser opener it would stand on a command line, which every local
// user can read.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { startRelay } from '../relay/startRelay.mjs';

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const bridgePath = process.env.KOVRANE_BRIDGE ?? path.resolve(uiRoot, '../build/bin/kovrane-bridge');
if (!existsSync(bridgePath)) {
  console.error(`kovrane-bridge not found at ${bridgePath}: build the core (scripts/build.sh) or set KOVRANE_BRIDGE`);
  process.exit(1);
}

const relay = await startRelay({ bridgePath, dataDir: process.env.KOVRANE_DATA_DIR });
const pagePath = `/#relay=${encodeURIComponent(relay.url)}`;
const server = await createServer({ root: uiRoot, server: { open: false } });
await server.listen();
const local = server.resolvedUrls?.local[0]?.replace(/\/$/, '') ?? 'http://127.0.0.1:5173';
console.log(`\n  Kovrane UI (open this address in a browser on this machine): ${local}${pagePath}\n`);

let stopping = false;
async function stop() {
  if (stopping) return;
  stopping = true;
  await server.close();
  await relay.stop();
  process.exit(0);
}
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, stop);
relay.process.on('exit', (code) => {
  if (stopping) return;
  console.error(`relay ended (exit code ${code})`);
  void stop();
});
