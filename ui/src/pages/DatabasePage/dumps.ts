// Dumps and restores, run as detached jobs (a dump of a large database can
// stay silent for minutes). A dump is written under a temporary name made
// with mktemp (private from its first byte) and renamed only once mysqldump
// ended well, so a dump file under its final name is always whole; it is then
// handed to the login user, who fetches it over SFTP. A restore reads an
// uploaded file and reports how far the client has read it.
import { MYSQL_OPTIONS, optionFile, type DbLogin } from '../../lib/pure/mysqlText';
import { lines } from '../../lib/pure/parse';
import { shellQuote } from '../../lib/pure/quote';
import { hexOfText } from './values';

export const DUMP_TASK = 'db-dump';
export const RESTORE_TASK = 'db-restore';

/** A job's task name: what it does and, in hex, to which database. */
export function taskName(kind: typeof DUMP_TASK | typeof RESTORE_TASK, database: string): string {
  return `${kind}:${hexOfText(database)}`;
}

/** The database of a task name, null when it is not one of these. */
export function taskDatabase(task: string): { kind: string; database: string } | null {
  const match = /^(db-dump|db-restore):([0-9A-F]*)$/.exec(task);
  if (!match) return null;
  const bytes = match[2].match(/../g)?.map((pair) => Number.parseInt(pair, 16)) ?? [];
  return { kind: match[1], database: new TextDecoder().decode(new Uint8Array(bytes)) };
}

/** UTC time as 2025-01-31T09-05-00. */
export function dumpStamp(date: Date): string {
  return date.toISOString().replace(/[:.]/g, '-').slice(0, 19);
}

/** The database name as it may stand in a file name. */
export function fileStem(database: string): string {
  return database.replace(/[^A-Za-z0-9_-]/g, '_');
}

export function dumpPath(database: string, stamp: string): string {
  return `/tmp/${fileStem(database)}_${stamp}.sql`;
}

const OPTION_FILE = `"$KOVRANE_JOB_DIR/${MYSQL_OPTIONS}"`;

/** The secret files a dump or restore job of this login needs beside its script (the password's option file). */
export function jobFiles(login: DbLogin): Record<string, string> {
  const cnf = optionFile(login);
  return cnf === null ? {} : { [MYSQL_OPTIONS]: cnf };
}

function clientLogin(withPassword: boolean): string {
  return withPassword ? ` --defaults-extra-file=${OPTION_FILE}` : '';
}

function forgetPassword(withPassword: boolean): string[] {
  return withPassword ? [`rm -f -- ${OPTION_FILE}`] : [];
}

export interface DumpJob {
  database: string;
  path: string;
  /** The login user, who gets the finished file (mode 0600 kept). */
  owner: string;
  tables: number;
  withPassword: boolean;
}

export function dumpScript(job: DumpJob): string {
  return [
    'set -u',
    `f=${shellQuote(job.path)}`,
    'p=$(mktemp "$f.partial.XXXXXX") || exit 1',
    `echo "KOVRANE_DUMP_TABLES=${job.tables}"`,
    // Its --verbose lines (on stderr) become a count of the tables begun; other complaints pass as they are.
    `{ mysqldump${clientLogin(job.withPassword)} --single-transaction --verbose -- ${shellQuote(job.database)} 2>&1 >"$p"; echo $? >"$KOVRANE_JOB_DIR/rc"; } |`,
    `  awk '/Retrieving table structure for table/ { n++; print "KOVRANE_DUMP_DONE=" n; fflush(); next } /^-- / { next } { print; fflush() }'`,
    'rc=$(cat "$KOVRANE_JOB_DIR/rc")',
    ...forgetPassword(job.withPassword),
    'if [ "$rc" -ne 0 ]; then rm -f -- "$p"; exit "$rc"; fi',
    `chown -- ${shellQuote(job.owner)} "$p" || { rm -f -- "$p"; exit 1; }`,
    'mv -f -T -- "$p" "$f" || { rm -f -- "$p"; exit 1; }',
    'echo "KOVRANE_DUMP_FILE=$f"',
  ].join('\n');
}

export interface RestoreJob {
  database: string;
  file: string;
  /** A private upload folder to remove when done; null for a dump file that stays. */
  uploadDir: string | null;
  withPassword: boolean;
}

/**
 * The client reads the file on its standard input; while it runs, the script
 * prints the read position from the kernel's view of that input.
 */
export function restoreScript(job: RestoreJob): string {
  return [
    'set -u',
    `f=${shellQuote(job.file)}`,
    'echo "KOVRANE_RESTORE_SIZE=$(stat -c %s -- "$f")"',
    `mysql${clientLogin(job.withPassword)} ${shellQuote(`--database=${job.database}`)} <"$f" &`,
    'pid=$!',
    'last=',
    'while [ -r "/proc/$pid/fdinfo/0" ]; do',
    `  pos=$(sed -n 's/^pos:[[:space:]]*//p' "/proc/$pid/fdinfo/0" 2>/dev/null)`,
    '  if [ -n "$pos" ] && [ "$pos" != "$last" ]; then echo "KOVRANE_RESTORE_POS=$pos"; last=$pos; fi',
    '  sleep 1',
    'done',
    'wait "$pid"',
    'rc=$?',
    ...forgetPassword(job.withPassword),
    ...(job.uploadDir ? [`rm -rf -- ${shellQuote(job.uploadDir)}`] : []),
    'exit "$rc"',
  ].join('\n');
}

function lastTagged(tail: readonly string[], tag: string): string | null {
  for (let i = tail.length - 1; i >= 0; i--) {
    const line = tail[i].trim();
    if (line.startsWith(`${tag}=`)) return line.slice(tag.length + 1);
  }
  return null;
}

/** "{done}/{total} 테이블" of a running dump. */
export function dumpProgress(tail: readonly string[]): string {
  const total = lastTagged(tail, 'KOVRANE_DUMP_TABLES');
  const done = Number(lastTagged(tail, 'KOVRANE_DUMP_DONE') ?? 0);
  return total === null ? '' : `${Math.min(done, Number(total))}/${total} 테이블`;
}

/** The finished dump's path, from the job's log. */
export function dumpFileOf(tail: readonly string[]): string | null {
  const path = lastTagged(tail, 'KOVRANE_DUMP_FILE');
  return path !== null && /^\/tmp\/[A-Za-z0-9_-]+_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.sql$/.test(path) ? path : null;
}

/** Bytes read of the whole, from a restore's log. */
export function restoreProgress(tail: readonly string[]): { done: number; total: number } | null {
  const total = Number(lastTagged(tail, 'KOVRANE_RESTORE_SIZE'));
  if (!Number.isFinite(total) || total <= 0) return null;
  return { done: Math.min(total, Number(lastTagged(tail, 'KOVRANE_RESTORE_POS') ?? 0) || 0), total };
}

/** The job's log without its progress lines: the tools' own words. */
export function shownLog(tail: readonly string[]): string[] {
  return tail.filter((line) => !/^KOVRANE_[A-Z_]+=/.test(line.trim()));
}

/** The last of the tools' own words, for a failure message. */
export function jobComplaints(tail: readonly string[]): string {
  return shownLog(tail).slice(-10).join('\n').trim();
}

/** A dump file's time as "2025-01-31 09:05" in this machine's zone. */
export function dumpTime(seconds: number): string {
  const date = new Date(seconds * 1000);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** A private folder of the login user's for an upload, printed as "KOVRANE_DIR=<path>". */
export const UPLOAD_DIR_COMMAND = 'd=$(mktemp -d /tmp/kovrane-restore-XXXXXXXXXX) && echo "KOVRANE_DIR=$d"';

export function uploadDirOf(output: string): string | null {
  const line = lines(output).find((entry) => /^KOVRANE_DIR=\/tmp\/kovrane-restore-[A-Za-z0-9]+$/.test(entry.trim()));
  return line ? line.trim().slice('KOVRANE_DIR='.length) : null;
}

export interface DumpFile {
  path: string;
  name: string;
  size: number;
  /** Seconds since the epoch. */
  modified: number;
}

/** The dump files of a database in /tmp, as the login user sees them. */
export function listDumpsCommand(database: string): string {
  return `find /tmp -maxdepth 1 -type f -name ${shellQuote(`${fileStem(database)}_*.sql`)} -printf 'KOVRANE_DUMP %s %T@ %f\\n' 2>/dev/null`;
}

export function parseDumpFiles(output: string, database: string): DumpFile[] {
  const stem = fileStem(database).replace(/[-]/g, '\\-');
  const pattern = new RegExp(`^KOVRANE_DUMP (\\d+) ([\\d.]+) (${stem}_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.sql)$`);
  return lines(output)
    .flatMap((line) => {
      const match = pattern.exec(line.trim());
      return match ? [{ path: `/tmp/${match[3]}`, name: match[3], size: Number(match[1]), modified: Math.floor(Number(match[2])) }] : [];
    })
    .sort((a, b) => b.modified - a.modified);
}

export function removeDumpCommand(file: DumpFile): string {
  return `rm -f -- ${shellQuote(file.path)}`;
}
