// The texts of a detached job (see runners/job.ts): the starter, the poll and its
// reader, the task line and the finder. Pure, so page command builders use them.
import { lines, linesBetween } from './parse';
import { shellQuote } from './quote';

export const JOB_POLL_MS = 2000;
/** Lines of the log shown while the job runs and kept when it ends. */
export const JOB_TAIL_LINES = 200;

/** The secret that carries the job's script to the starter. */
export const JOB_SCRIPT = 'KOVRANE_JOB_SCRIPT';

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
 * The private folder of the running account's jobs: ~/.kovrane/jobs (root's
 * own for root jobs), made with mode 700 and used only while it is a real
 * folder of that account's that nobody else may enter. A shared folder such
 * as /tmp would let another account plant a "finished" job for the page to
 * find.
 */
const JOB_BASE = [
  'kv_home=$(getent passwd "$(id -u)" | cut -d: -f6)',
  '[ -n "$kv_home" ] && [ -d "$kv_home" ] || { echo "작업 폴더를 만들 홈 폴더가 없습니다"; exit 1; }',
  'kv_base="$kv_home/.kovrane/jobs"',
  'mkdir -p -m 700 -- "$kv_base" 2>/dev/null',
  'if [ -L "$kv_home/.kovrane" ] || [ -L "$kv_base" ] || [ ! -d "$kv_base" ] || [ "$(stat -c %u -- "$kv_base")" != "$(id -u)" ] || [ "$(stat -c %u -- "$kv_home/.kovrane")" != "$(id -u)" ]; then',
  '  echo "작업 폴더가 이 계정만의 것이 아닙니다: $kv_base"; exit 1',
  'fi',
  'chmod 700 -- "$kv_home/.kovrane" "$kv_base" || exit 1',
].join('\n');

/** A job folder's path as the starter and the finder print it. */
export const JOB_DIR = /^\/(?:.*\/)?\.kovrane\/jobs\/job-[A-Za-z0-9]+$/;

/**
 * The starter: copies the script (which arrives as a secret file, so its
 * length is not bound by the command line) into a fresh folder in the private
 * job folder and starts it detached. Prints the folder as "KOVRANE_JOB=<dir>".
 *
 * `files` names further secrets the job needs while it runs (a password's
 * option file): each is copied into the folder under its name, where the
 * script finds it as "$KOVRANE_JOB_DIR/<name>"; the script removes it once
 * used, and the folder goes when the job was read to its end.
 */
export function startJobCommand(files: readonly string[] = []): string {
  for (const name of files) {
    if (!/^KOVRANE_[A-Z0-9_]+$/.test(name) || name === JOB_SCRIPT) throw new Error(`잘못된 작업 파일 이름: ${name}`);
  }
  return [
    JOB_BASE,
    'd=$(mktemp -d "$kv_base/job-XXXXXXXXXX") || exit 1',
    `cp -- "$${JOB_SCRIPT}" "$d/script" || exit 1`,
    ...files.map((name) => `cp -- "$${name}" "$d/${name}" || exit 1`),
    // The status goes to a temporary name first, so a reader never sees it half written.
    `setsid nohup sh -c 'KOVRANE_JOB_DIR="$1" sh "$1/script" </dev/null >"$1/log" 2>&1; echo $? >"$1/status.new"; mv "$1/status.new" "$1/status"' sh "$d" </dev/null >/dev/null 2>&1 &`,
    'echo "KOVRANE_JOB=$d"',
  ].join('\n');
}

/**
 * Reads the status before the log, so a finished job's log is read complete.
 * awk ends a last line still being written (apt's "Waiting for cache lock...",
 * a progress line), which would otherwise swallow the end marker.
 */
export function pollJobCommand(dir: string): string {
  const d = shellQuote(dir);
  return `echo ::STATUS::; cat ${d}/status 2>/dev/null; echo ::LOG::; tail -n ${JOB_TAIL_LINES} ${d}/log 2>/dev/null | awk 1; echo ::END::`;
}

/**
 * Follows the job's log while it runs: its last lines, then whatever is
 * written, until the status file appears (tail stops with its watcher).
 * Ended by the stream's stop otherwise; the job itself is never touched.
 */
export function followJobCommand(dir: string): string {
  const d = shellQuote(dir);
  return [
    `sh -c 'while [ ! -f "$1/status" ]; do sleep 0.2; done' sh ${d} & w=$!`,
    `tail -n ${JOB_TAIL_LINES} -s 0.2 -F --pid=$w -- ${d}/log 2>/dev/null`,
  ].join('\n');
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

export interface JobResult {
  /** The exit status; null when the polling stopped before the job ended. */
  status: number | null;
  tail: string[];
  /** The job's directory on the server (removed once the job ended and was read). */
  dir?: string;
  /** Why the polling stopped early (the server went away, a call failed). */
  error?: string;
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

/**
 * Lists every job folder of the private job folder whose script names a task,
 * each a real folder of the running account's: "KOVRANE_FOUND_JOB=<status or
 * running> <task> <dir>".
 */
export const FIND_JOBS_COMMAND = [
  JOB_BASE,
  'for d in "$kv_base"/job-*; do',
  '  [ -d "$d" ] && [ ! -L "$d" ] && [ -f "$d/script" ] && [ ! -L "$d/script" ] || continue',
  '  [ "$(stat -c %u -- "$d")" = "$(id -u)" ] && [ "$(stat -c %u -- "$d/script")" = "$(id -u)" ] || continue',
  `  t=$(sed -n '1s/^${TASK_LINE}//p' "$d/script")`,
  '  [ -n "$t" ] || continue',
  '  s=$(cat "$d/status" 2>/dev/null)',
  '  echo "KOVRANE_FOUND_JOB=${s:-running} $t $d"',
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
    const match = /^KOVRANE_FOUND_JOB=(running|\d+) ([A-Za-z0-9.:_-]+) (\/.*)$/.exec(line.trim());
    if (match && JOB_DIR.test(match[3]))
      found.push({ dir: match[3], status: match[1] === 'running' ? null : Number(match[1]), task: match[2] });
  }
  return found;
}
