// Starts relay.mjs as a child process and reads the addresses it prints;
// used by the dev script and by the tests.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const relayScript = path.join(path.dirname(fileURLToPath(import.meta.url)), 'relay.mjs');

export function startRelay({ bridgePath, dataDir, staticDir, port } = {}) {
  const args = [relayScript, '--stdin-lifeline'];
  if (bridgePath) args.push('--bridge', bridgePath);
  if (dataDir) args.push('--data-dir', dataDir);
  if (staticDir) args.push('--static', staticDir);
  if (port !== undefined) args.push('--port', String(port));
  const child = spawn(process.execPath, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const wanted = staticDir ? 2 : 1;

  return new Promise((resolve, reject) => {
    const lines = [];
    const reader = createInterface({ input: child.stdout });
    exited.then((code) => reject(new Error(`relay ended before it was ready (exit code ${code})`)));
    reader.on('line', (line) => {
      lines.push(line);
      if (lines.length !== wanted) return;
      const url = lines[0];
      resolve({
        url,
        token: new URL(url).searchParams.get('token'),
        port: Number(new URL(url).port),
        pageUrl: lines[1] ?? null,
        process: child,
        async stop() {
          child.stdin.end();
          return exited;
        },
      });
    });
  });
}
