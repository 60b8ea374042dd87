// Work that can outlast the 120-second silence limit (package installs,
// upgrades, dumps, archives, downloads) runs detached on the server: in its
// own session, input from /dev/null, output into a log file, its exit status
// written to a file when it ends. The page polls the log's tail and the
// status file; leaving the page or losing the connection stops the polling,
// never the job.
import { lines, linesBetween } from './parse';
import { shellQuote } from './quote';
import { errorText, run, runWithSecrets } from './run';

export const JOB_POLL_MS = 2000;
/** Lines of the log shown while the job runs and kept when it ends. */
export const JOB_TAIL_LINES = 200;

const SCRIPT = 'KOVRANE_JOB_SCRIPT';

/**
 * apt-get as a job runs it: no questions (conffiles keep the local version,
 * needrestart restarts on its own), waiting for a held dpkg lock instead of
 * failing, and nothing removed that the operator did not name.
 */
export function aptGet(args: string): string {
  return (
    'DEBIAN_FRONTEND=noninteractive NEEDRESTART_MODE=a apt-get -y -q ' +
    '-o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold -o DPkg::Lock::Timeout=300 ' +
    `${args} </dev/null`
  );
}

/**
 * The starter: copies the script (which arrives as a secret file, so its
 * length is not bound by the command line) into a fresh private directory and
 * starts it detached. Prints the directory as "KOVRANE_JOB=<dir>".
 */
export const START_JOB_COMMAND = [
  'd=$(mktemp -d /tmp/kovrane-job-XXXXXXXXXX) || exit 1',
  `cp -- "$${SCRIPT}" "$d/script" || exit 1`,
  // The status goes to a temporary name first, so a reader never sees it half written.
  `setsid nohup sh -c 'sh "$1/script" </dev/null >"$1/log" 2>&1; echo $? >"$1/status.new"; mv "$1/status.new" "$1/status"' sh "$d" </dev/null >/dev/null 2>&1 &`,
  'echo "KOVRANE_JOB=$d"',
].join('\n');

/**
 * Reads the status before the log, so a finished job's log is read complete.
 * awk ends a last line still being written (apt's "Waiting for cache lock...",
 * a progress line), which would otherwise swallow the end marker.
 */
export function pollJobCommand(dir: string): string {
  const d = shellQuote(dir);
  return `echo ::STATUS::; cat ${d}/status 2>/dev/null; echo ::LOG::; tail -n ${JOB_TAIL_LINES} ${d}/log 2>/dev/null | awk 1; echo ::END::`;
}

export interface JobState {
  /** The exit status once the job ended, null while it runs. */
  status: number | null;
  /** The last lines of its log. */
  tail: string[];
}

export function parseJobPoll(output: string): JobState | null {
  const status = linesBetween(output, '::STATUS::', '::LOG::');
  const log = linesBetween(output, '::LOG::', '::END::');
  if (status === null || log === null) return null;
  const statusText = status.join('').trim();
  return { status: /^\d+$/.test(statusText) ? Number(statusText) : null, tail: log };
}

export interface JobHandle {
  serverId: string;
  dir: string;
  root: boolean;
}

/** Starts `script` (a POSIX sh script) detached; rejects with the reason it could not start. */
export async function startJob(serverId: string, script: string, root: boolean): Promise<JobHandle> {
  const result = await runWithSecrets(serverId, START_JOB_COMMAND, { [SCRIPT]: script }, root);
  const dir = lines(result?.stdout)
    .map((line) => line.trim())
    .find((line) => /^KOVRANE_JOB=\/tmp\/kovrane-job-[A-Za-z0-9]+$/.test(line))
    ?.slice('KOVRANE_JOB='.length);
  if (!dir) throw new Error(`작업을 시작하지 못했습니다: ${(result?.stdout ?? '').trim()}`);
  return { serverId, dir, root };
}

export function pollJob(job: JobHandle): Promise<JobState | null> {
  return run(job.serverId, pollJobCommand(job.dir), job.root).then(parseJobPoll);
}

export function removeJob(job: JobHandle): Promise<string> {
  return run(job.serverId, `rm -rf -- ${shellQuote(job.dir)}`, job.root);
}

export interface JobResult {
  /** The exit status; null when the polling stopped before the job ended. */
  status: number | null;
  tail: string[];
  /** The job's directory on the server (removed once the job ended and was read). */
  dir?: string;
  /** Why the polling stopped early (the server went away, a call failed). */
  error?: string;
}

export interface RunJobOptions {
  root?: boolean;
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
    job = await startJob(serverId, script, options.root ?? false);
  } catch (error) {
    return { status: null, tail: [], error: errorText(error) };
  }
  return followJob(job, options);
}

/**
 * Polls a started job (one this page started, or one found again after a
 * reconnect) until it ends, then removes its directory. Never rejects.
 */
export async function followJob(job: JobHandle, options: Omit<RunJobOptions, 'root'> = {}): Promise<JobResult> {
  const keepPolling = options.keepPolling ?? (() => true);
  let last: JobState = { status: null, tail: [] };
  for (;;) {
    if (!keepPolling()) return { ...last, dir: job.dir, error: '작업 상태 확인을 중단했습니다 (작업은 서버에서 계속됩니다)' };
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

// A job can be found again by its task: a comment line "# KOVRANE_TASK=<task>"
// at the top of its script names what it does, so a page that lost sight of a
// job (a reconnect, the page left and opened again) picks it up.
const TASK_LINE = '# KOVRANE_TASK=';

/** `script` with its task written into it; the task is the page's own text (letters, digits, ".", ":", "_", "-"). */
export function taskScript(task: string, script: string): string {
  if (!/^[A-Za-z0-9.:_-]+$/.test(task)) throw new Error(`잘못된 작업 이름: ${task}`);
  return `${TASK_LINE}${task}\n${script}`;
}

/** Lists every job directory whose script names a task: "KOVRANE_FOUND_JOB=<dir> <status or running> <task>". */
export const FIND_JOBS_COMMAND = [
  'for d in /tmp/kovrane-job-*; do',
  '  [ -f "$d/script" ] || continue',
  `  t=$(sed -n '1s/^${TASK_LINE}//p' "$d/script")`,
  '  [ -n "$t" ] || continue',
  '  s=$(cat "$d/status" 2>/dev/null)',
  '  echo "KOVRANE_FOUND_JOB=$d ${s:-running} $t"',
  'done',
].join('\n');

export interface FoundJob {
  dir: string;
  /** The exit status of a job that ended, null while it runs. */
  status: number | null;
  task: string;
}

export function parseFoundJobs(output: string): FoundJob[] {
  const found: FoundJob[] = [];
  for (const line of lines(output)) {
    const match = /^KOVRANE_FOUND_JOB=(\/tmp\/kovrane-job-[A-Za-z0-9]+) (running|\d+) ([A-Za-z0-9.:_-]+)$/.exec(line.trim());
    if (match) found.push({ dir: match[1], status: match[2] === 'running' ? null : Number(match[2]), task: match[3] });
  }
  return found;
}

/** The jobs on the server whose task starts with `prefix` (run with the rights the jobs were started with). */
export function findJobs(serverId: string, prefix: string, root: boolean): Promise<FoundJob[]> {
  return run(serverId, FIND_JOBS_COMMAND, root).then((output) => parseFoundJobs(output).filter((job) => job.task.startsWith(prefix)));
}
