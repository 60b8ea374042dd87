// Guards in front of destructive commands. Each returns null when the target
// may be touched, or the Korean reason it may not.

/** Directories that are never the target of a recursive or destructive operation themselves. */
const PROTECTED = ['/home', '/var/www', '/srv'];

/**
 * The path guard for `rm -r`, `chown -R`, `chmod -R` and the like: an absolute,
 * normalised path (no empty, "." or ".." segments, no trailing "/"), without
 * "$" or "*", and neither "/", a top-level directory, /home, /var/www, /srv
 * nor the home directory of any account (`homes`).
 */
export function checkDestructivePath(path: string, homes: readonly string[] = []): string | null {
  if (!path.startsWith('/')) return `절대 경로가 아닙니다: ${path}`;
  if (/[$*\0\r\n]/.test(path)) return `경로에 쓸 수 없는 문자가 있습니다: ${path}`;
  const segments = path.slice(1).split('/');
  if (path === '/' || segments.some((segment) => segment === '' || segment === '.' || segment === '..')) {
    return path === '/' ? '루트 디렉터리는 대상이 될 수 없습니다' : `정규화되지 않은 경로입니다: ${path}`;
  }
  if (segments.length === 1) return `최상위 디렉터리는 대상이 될 수 없습니다: ${path}`;
  if (PROTECTED.includes(path)) return `보호된 디렉터리입니다: ${path}`;
  if (homes.some((home) => home.replace(/\/+$/, '') === path)) return `사용자 홈 디렉터리 자체는 대상이 될 수 없습니다: ${path}`;
  return null;
}

export interface AccountFacts {
  /** The login user of the server record. */
  loginUser: string;
  /** Members of the "sudo" group, as the server lists them. */
  sudoMembers: readonly string[];
}

export interface Account {
  name: string;
  uid: number;
}

const NOBODY_UID = 65534;

/** The account guard for removing, locking or re-passwording an account. */
export function checkAccountChange(account: Account, facts: AccountFacts): string | null {
  if (account.name === 'root' || account.uid === 0) return 'root 계정은 변경할 수 없습니다';
  if (account.name === facts.loginUser) return `현재 접속에 쓰는 계정입니다: ${account.name}`;
  if (account.uid < 1000 || account.uid === NOBODY_UID) return `시스템 계정입니다: ${account.name}`;
  if (facts.sudoMembers.length === 1 && facts.sudoMembers[0] === account.name) {
    return `sudo 그룹의 마지막 구성원입니다: ${account.name}`;
  }
  return null;
}
