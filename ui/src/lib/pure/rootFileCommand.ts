// The command that writes a whole file as root. The content travels as a secret file, never in
// the command text: no here-document end marker can collide with a line of it,
// no sudo log or process list shows it, and its size is not bound by the
// command line. An existing file keeps its owner and mode (its inode is
// rewritten in place); a new one is made with the given mode.
import { shellQuote } from './quote';

/** Where earlier versions go: outside every directory a server program reads its configuration from. */
export const DEFAULT_BACKUP_DIR = '/var/backups/kovrane';

export interface RootFileOptions {
  /** Mode of a file that does not exist yet, in octal digits. */
  mode?: string;
  /** Owner ("user" or "user:group") of a file that does not exist yet; root otherwise. */
  owner?: string;
  /** Keep a copy of the present file in this directory first. */
  backupDir?: string;
  /** Run as the login user instead of root (a file in the user's own tree). */
  asLoginUser?: boolean;
}

/** The secret that carries the file's content. */
export const ROOT_FILE_CONTENT = 'KOVRANE_CONTENT';

/** The file name a backup of `path` gets: the path with "/" as "_", and the time. */
export function backupName(path: string, now: Date): string {
  const stamp = now.toISOString().replace(/[-:]/g, '').replace(/\..*$/, '');
  return `${path.replace(/^\//, '').replace(/\//g, '_')}.${stamp}`;
}

/**
 * The command text; the content is read from the file named by "$KOVRANE_CONTENT", or by another
 * secret's variable where one command writes several files.
 */
export function rootFileCommand(path: string, options: RootFileOptions = {}, now = new Date(), contentSecret = ROOT_FILE_CONTENT): string {
  const mode = options.mode ?? '644';
  if (!/^[0-7]{3,4}$/.test(mode)) throw new Error(`잘못된 파일 모드: ${mode}`);
  if (options.owner !== undefined && !/^[a-z_][a-z0-9_-]*(:[a-z_][a-z0-9_-]*)?$/.test(options.owner)) {
    throw new Error(`잘못된 소유자: ${options.owner}`);
  }
  if (!path.startsWith('/')) throw new Error(`절대 경로가 아닙니다: ${path}`);
  const target = shellQuote(path);
  const backup = options.backupDir
    ? `mkdir -p -m 700 -- ${shellQuote(options.backupDir)}\n  cp -p -- ${target} ${shellQuote(`${options.backupDir}/${backupName(path, now)}`)}\n  `
    : '';
  const [user, group] = (options.owner ?? '').split(':');
  const owner = user ? ` -o ${shellQuote(user)}${group ? ` -g ${shellQuote(group)}` : ''}` : '';
  return [
    '(',
    'set -e',
    `if [ -e ${target} ]; then`,
    `  [ -f ${target} ] || { echo ${shellQuote(`일반 파일이 아닙니다: ${path}`)}; exit 1; }`,
    `  ${backup}cat -- "$${contentSecret}" > ${target}`,
    'else',
    `  install -m ${mode}${owner} -- "$${contentSecret}" ${target}`,
    'fi',
    ') 2>&1',
  ].join('\n');
}
