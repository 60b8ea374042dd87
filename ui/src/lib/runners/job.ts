// Work that can outlast the 120-second silence limit (package installs,
// upgrades, dumps, archives, downloads) runs detached on the server: in its
// own session, input from /dev/null, output into a log file, its exit status
// written to a file when it ends. The page polls the log's tail and the
// status file; leaving the page or losing the connection stops the polling,
// never the job.
import {
  followJobCommand,
  JOB_DIR,
  JOB_POLL_MS,
  JOB_TAIL_LINES,
  JOB_SCRIPT,
  parseFoundJobs,
  parseJobPoll,
  pollJobCommand,
  startJobCommand,
  FIND_JOBS_COMMAND,
  type FoundJob,
  type JobHandle,
  type JobResult,
  type JobState,
} from '../pure/jobScript';
import { lineSplitter, lines } from '../pure/parse';
import { shellQuote } from '../pure/quote';
import { errorText, type Secrets } from '../pure/outcome';
import { run, runWithSecrets } from './run';
import { runStream } from './stream';

/**
 * Starts `script` (a POSIX sh script) detached, with `files` beside it (see
 * `startJobCommand`); rejects with the reason it could not start.
 */
export async function startJob(serverId: string, script: string, root: boolean, files: Secrets = {}): Promise<JobHandle> {
  const command = startJobCommand(Object.keys(files));
  const result = await runWithSecrets(serverId, command, { ...files, [JOB_SCRIPT]: script }, root);
  const dir = lines(result?.stdout)
    .map((line) => line.trim())
    .filter((line) => line.startsWith('KOVRANE_JOB='))
    .map((line) => line.slice('KOVRANE_JOB='.length))
    .find((path) => JOB_DIR.test(path));
  if (!dir) throw new Error(`작업을 시작하지 못했습니다: ${(result?.stdout ?? '').trim()}`);
  return { serverId, dir, root };
}

export function pollJob(job: JobHandle): Promise<JobState | null> {
  return run(job.serverId, pollJobCommand(job.dir), job.root).then(parseJobPoll);
}

export function removeJob(job: JobHandle): Promise<string> {
  return run(job.serverId, `rm -rf -- ${shellQuote(job.dir)}`, job.root);
}

export interface RunJobOptions {
  root?: boolean;
  /** Secrets the job reads while it runs, as "$KOVRANE_JOB_DIR/<name>". */
  files?: Secrets;
  onProgress?: (state: JobState) => void;
  /** Asked before every poll: false stops the polling (the job goes on on the server). */
  keepPolling?: () => boolean;
  pollMs?: number;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Starts the script, polls until it ends, removes its directory and answers
 * its exit status and the log's tail. Never rejects.
 */
export async function runJob(serverId: string, script: string, options: RunJobOptions = {}): Promise<JobResult> {
  let job: JobHandle;
  try {
    job = await startJob(serverId, script, options.root ?? false, options.files);
  } catch (error) {
    return { status: null, tail: [], error: errorText(error) };
  }
  return followJob(job, options);
}

/**
 * Streams the job's log until the job ends (true), or until `keepPolling`,
 * asked every `checkMs`, says to stop (false). A stream that fails or ends
 * early answers true too: the caller's poll then tells what happened.
 */
async function streamLog(job: JobHandle, keepPolling: () => boolean, checkMs: number, onTail: (tail: string[]) => void): Promise<boolean> {
  let tail: string[] = [];
  const split = lineSplitter((whole, partial) => {
    tail = [...tail, ...whole].slice(-JOB_TAIL_LINES);
    onTail(partial ? [...tail, partial].slice(-JOB_TAIL_LINES) : tail);
  });
  const stream = runStream(job.serverId, followJobCommand(job.dir), job.root, split);
  let stopped = false;
  const check = setInterval(() => {
    if (stopped || keepPolling()) return;
    stopped = true;
    stream.stop();
  }, checkMs);
  try {
    await stream.done.catch(() => undefined);
  } finally {
    clearInterval(check);
  }
  return !stopped;
}

/**
 * Follows a started job (one this page started, or one found again after a
 * reconnect) until it ends: its log streams in while it runs, and a poll reads
 * the final status and tail; then its directory is removed. Never rejects.
 */
export async function followJob(job: JobHandle, options: Omit<RunJobOptions, 'root' | 'files'> = {}): Promise<JobResult> {
  const keepPolling = options.keepPolling ?? (() => true);
  const stoppedText = '작업 상태 확인을 중단했습니다 (작업은 서버에서 계속됩니다)';
  let last: JobState = { status: null, tail: [] };
  let streamed = false;
  for (;;) {
    if (!keepPolling()) return { ...last, dir: job.dir, error: stoppedText };
    if (!streamed) {
      // Once: should the stream end without the job, polling takes over.
      streamed = true;
      const ended = await streamLog(job, keepPolling, options.pollMs ?? JOB_POLL_MS, (tail) => {
        last = { status: null, tail };
        options.onProgress?.(last);
      });
      if (!ended) return { ...last, dir: job.dir, error: stoppedText };
    }
    let state: JobState | null;
    try {
      state = await pollJob(job);
    } catch (error) {
      return { ...last, dir: job.dir, error: errorText(error) };
    }
    if (state) {
      last = state;
      options.onProgress?.(state);
      if (state.status !== null) break;
    }
    await sleep(options.pollMs ?? JOB_POLL_MS);
  }
  await removeJob(job).catch(() => undefined);
  return { ...last, dir: job.dir };
}

/** The jobs on the server whose task starts with `prefix` (run with the rights the jobs were started with). */
export function findJobs(serverId: string, prefix: string, root: boolean): Promise<FoundJob[]> {
  return run(serverId, FIND_JOBS_COMMAND, root).then((output) => parseFoundJobs(output).filter((job) => job.task.startsWith(prefix)));
}
