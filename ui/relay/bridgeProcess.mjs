// The headless core as a child process: JSON lines in, JSON lines out.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export function startBridge({ bridgePath, dataDir, onLine, onExit }) {
  const args = dataDir ? ['--data-dir', dataDir] : [];
  const child = spawn(bridgePath, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  let exited = false;
  const exit = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      exited = true;
      resolve({ code, signal });
      onExit({ code, signal });
    });
    child.on('error', (error) => {
      console.error(`relay: cannot start ${bridgePath}: ${error.message}`);
      if (!exited) {
        exited = true;
        resolve({ code: null, signal: null });
        onExit({ code: null, signal: null, error });
      }
    });
  });
  createInterface({ input: child.stdout }).on('line', onLine);
  child.stdin.on('error', () => {
    // Writing after the core ended: reported by its exit.
  });

  return {
    send(message) {
      if (!exited) child.stdin.write(`${JSON.stringify(message)}\n`);
    },
    // End of input lets the core finish the commands it runs, then exit;
    // one that does not end in time is stopped.
    async stop(graceMs = 5000) {
      if (exited) return exit;
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGTERM'), graceMs);
      const result = await exit;
      clearTimeout(timer);
      return result;
    },
  };
}
