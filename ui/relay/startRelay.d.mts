export interface RunningRelay {
  url: string;
  token: string;
  port: number;
  pageUrl: string | null;
  process: import('node:child_process').ChildProcess;
  stop(): Promise<number | null>;
}

export function startRelay(options?: { bridgePath?: string; dataDir?: string; staticDir?: string; port?: number }): Promise<RunningRelay>;
