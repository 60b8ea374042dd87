// The shell commands of the Files page. Every path goes through pathWord (the
// quoting helper, or octal bytes for names that are not UTF-8); "--" comes
// before the operands; errors are folded into the output so a failure can be
// shown. The changing ones are run through the marked runner.
import { withStatus } from '../../lib/pure/markers';
import { shellQuote } from '../../lib/pure/quote';
import { pathWord } from './names';

export const EXISTS_MARKER = 'KOVRANE_EXISTS';

/** Folder names the page refuses: the shell's special characters, a slash, "." and "..". */
export function checkFolderName(name: string): boolean {
  return name.trim() !== '' && !/[;&|`$/]/.test(name) && name !== '.' && name !== '..';
}

/** A new name for rename: not blank, one path segment. */
export function checkNewName(name: string): boolean {
  return name !== '' && !name.includes('/') && name !== '.' && name !== '..' && !name.includes('\0');
}

/** Lists {dir} as the login user (-H: a link to a directory lists its target); errors and the exit status are printed so an unreadable directory is told apart from an empty one. */
export function listCommand(dir: string): string {
  return withStatus(`LC_ALL=C ls -laFH --quoting-style=c --time-style=long-iso -- ${pathWord(dir)} 2>&1`);
}

export const REAL_TAG = 'KOVRANE_REAL=';
export const HOME_TAG = 'KOVRANE_HOME=';

/**
 * Where a recursive change of `path` really lands, as Base64 of its bytes
 * (any name survives), and every account's home folder for the guard. With
 * `keepLast` only the folders above are resolved: rm removes a link itself,
 * chmod and chown follow one named on their command line.
 */
export function resolveCommand(path: string, keepLast: boolean): string {
  const slash = path.lastIndexOf('/');
  const resolve = keepLast
    ? `r=$(readlink -f -- ${pathWord(path.slice(0, slash) || '/')} && echo x) && r="\${r%?x}" && r="\${r%/}/"${pathWord(path.slice(slash + 1))}`
    : `r=$(readlink -f -- ${pathWord(path)} && echo x) && r="\${r%?x}"`;
  return [
    `${resolve} || exit 1`,
    `printf '${REAL_TAG}%s\\n' "$(printf '%s' "$r" | base64 -w0)"`,
    `getent passwd | awk -F: '$6 != "" {print "${HOME_TAG}" $6}'`,
  ].join('\n');
}

export function deleteCommand(path: string, isDir: boolean): string {
  return `rm ${isDir ? '-rf' : '-f'} -- ${pathWord(path)} 2>&1`;
}

export function mkdirCommand(path: string): string {
  return `mkdir -p -- ${pathWord(path)} 2>&1`;
}

export function chmodCommand(path: string, mode: string, recursive: boolean): string {
  return `chmod ${recursive ? '-R ' : ''}${mode} -- ${pathWord(path)} 2>&1`;
}

export function chownCommand(path: string, owner: string, group: string, recursive: boolean): string {
  return `chown ${recursive ? '-R ' : ''}${shellQuote(`${owner}:${group}`)} -- ${pathWord(path)} 2>&1`;
}

/** Rename inside the directory: -T, so an existing directory of the new name is never entered. */
export function renameCommand(from: string, to: string): string {
  return `mv -f -T -- ${pathWord(from)} ${pathWord(to)} 2>&1`;
}

export function copyCommand(from: string, to: string, isDir: boolean): string {
  return `cp ${isDir ? '-r ' : ''}-- ${pathWord(from)} ${pathWord(to)} 2>&1`;
}

export function moveCommand(from: string, to: string): string {
  return `mv -f -- ${pathWord(from)} ${pathWord(to)} 2>&1`;
}

/**
 * Prints "KOVRANE_EXISTS <path>" when `destination` (or, when it is a
 * directory and `into` is set, the entry of `name` inside it, where cp and mv
 * put it) already exists; a dangling link counts as existing.
 */
export function existsCommand(destination: string, name: string, into: boolean): string {
  const d = pathWord(destination);
  const target = into ? `if [ -d ${d} ]; then t=${d}/${pathWord(name)}; else t=${d}; fi` : `t=${d}`;
  return `${target}; if [ -e "$t" ] || [ -L "$t" ]; then printf '${EXISTS_MARKER} %s\\n' "$t"; fi`;
}

export const REGULAR_TAG = 'KOVRANE_REGULAR';

/** Prints KOVRANE_REGULAR when `path` (a link followed) is a regular file: only those open in the editor. */
export function regularCommand(path: string): string {
  return `if [ -f ${pathWord(path)} ]; then echo ${REGULAR_TAG}; fi`;
}

/** The info view of an image or binary file (file may be missing on minimal systems). */
export function infoCommand(path: string): string {
  const p = pathWord(path);
  return `stat -- ${p} 2>&1 && echo '---' && { file -- ${p} 2>/dev/null || true; }`;
}

export const SIZE_TAG = 'KOVRANE_SIZE=';
export const TOO_BIG_TAG = 'KOVRANE_TOO_BIG';

/**
 * Reads a file's exact bytes as root, Base64 encoded (which survives the
 * output cleaning), with its size first so a cut answer is recognised.
 */
export function rootReadCommand(path: string, limit: number): string {
  const p = pathWord(path);
  return [
    `[ -f ${p} ] && [ -r ${p} ] || { echo ${shellQuote('읽을 수 없는 파일입니다')}; exit 1; }`,
    `n=$(stat -L -c %s -- ${p}) || exit 1`,
    `[ "$n" -le ${limit} ] || { echo ${TOO_BIG_TAG}; exit 0; }`,
    `echo "${SIZE_TAG}$n"`,
    `base64 -- ${p}`,
  ].join('\n');
}

/**
 * The SHA-256 of a file on the server, as "KOVRANE_SHA=<hex>". The file is
 * read from standard input: sha256sum escapes a named file's line when the
 * name holds a backslash or a line break, and printf (not echo) passes the
 * error text on unchanged.
 */
export function sha256Command(path: string): string {
  return `h=$(exec 2>&1; sha256sum < ${pathWord(path)}) || { printf '%s\\n' "$h"; exit 1; }; printf 'KOVRANE_SHA=%s\\n' "\${h%% *}"`;
}

/** The temporary name an upload is written to, beside its target. */
export function partName(name: string, token: string): string {
  return `.${name}.kovrane-part-${token}`;
}

/**
 * Puts a verified upload in its target's place: an existing target lends its
 * mode to the new file first, so replacing a file keeps its permissions.
 */
export function placeUploadCommand(part: string, target: string): string {
  const t = pathWord(target);
  const p = pathWord(part);
  return `{ [ ! -e ${t} ] || chmod --reference=${t} -- ${p}; } && mv -f -T -- ${p} ${t} 2>&1`;
}

export function removeCommand(path: string): string {
  return `rm -f -- ${pathWord(path)}`;
}

/**
 * The folder download's packing script (run as root through the job
 * runner): the archive is made in a private directory, checked, and handed
 * to the login user. Prints "KOVRANE_ARCHIVE=<path>" when tar succeeded.
 */
export function packScript(dir: string, name: string, loginUser: string): string {
  return [
    'umask 077',
    'd=$(mktemp -d /tmp/kovrane-dl-XXXXXXXXXX) || exit 1',
    `if tar czf "$d/archive.tar.gz" -C ${pathWord(dir)} -- ${pathWord(name)} && chown -R -- ${shellQuote(loginUser)} "$d"; then`,
    '  echo "KOVRANE_ARCHIVE=$d/archive.tar.gz"',
    'else',
    '  rm -rf -- "$d"; exit 1',
    'fi',
  ].join('\n');
}

/** Removes the private archive directory (root made it; root removes it). */
export function removeArchiveCommand(archive: string): string {
  const dir = archive.replace(/\/archive\.tar\.gz$/, '');
  return `rm -rf -- ${shellQuote(dir)}`;
}
