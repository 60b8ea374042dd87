// The command texts of the Users page. Names reach a command only after the
// name check or from the server's own list, and always as one single-quoted
// word after "--"; passwords never stand in a text: chpasswd reads its
// "user:password" line from the owner-only file named by $KOVRANE_CHPASSWD.
import { shellQuote } from '../../lib/pure/quote';

/** The variable the secret-file command fills with the path of the chpasswd line. */
export const CHPASSWD_FILE = 'KOVRANE_CHPASSWD';

/** The secret for chpasswd: one "user:password" line. */
export function chpasswdSecret(user: string, password: string): Record<string, string> {
  return { [CHPASSWD_FILE]: `${user}:${password}\n` };
}

/**
 * The plain part of a load, as the login user: the accounts (root and UID
 * 1000 and up, but not "nobody"), recent logins, who is logged in, the
 * groups, who the login user is, and the login shells installed.
 */
export const LOAD_COMMAND = [
  'echo ::PASSWD::',
  `awk -F: '$3 == 0 || ($3 >= 1000 && $3 != 65534) {print $1":"$3":"$4":"$6":"$7}' /etc/passwd`,
  'echo ::LASTLOG::',
  'lastlog --time 365 2>/dev/null | tail -n+2',
  'echo ::WHO::',
  'who 2>/dev/null',
  'echo ::GROUP::',
  'cat /etc/group',
  'echo ::WHOAMI::',
  'whoami',
  'echo ::SHELLS::',
  `for s in $(grep '^/' /etc/shells) /usr/sbin/nologin; do [ -x "$s" ] && echo "$s"; done`,
  'echo ::END::',
].join('\n');

/**
 * The root part of a load: password states, each account's expiry day (only
 * that field of the shadow file leaves the server: never a hash), and the
 * accounts sudo lets run commands by any rule (a group, a file in
 * /etc/sudoers.d), as sudo itself judges them.
 */
export const LOCK_STATE_COMMAND = [
  "passwd -S -a 2>/dev/null || echo ''",
  'echo ::EXPIRE::',
  'awk -F: \'{print $1":"$8}\' /etc/shadow',
  'echo ::SUDO::',
  `awk -F: '$3 >= 1000 && $3 != 65534 {print $1}' /etc/passwd | while read -r u; do LC_ALL=C sudo -n -l -U "$u" 2>/dev/null | grep -q '^User .* may run the following commands' && printf '%s\\n' "$u"; done`,
  'echo ::END::',
].join('\n');

/** Prints the count of /etc/passwd lines for the name (the existence check). */
export function existsCommand(user: string): string {
  return `grep -c ${shellQuote(`^${user}:`)} /etc/passwd`;
}

/** The sudo membership check reads the groups again. */
export const GROUPS_COMMAND = 'cat /etc/group';

/** The lock state of one account: its passwd -S line and its expiry day. */
export function lockStateCommand(user: string): string {
  const name = shellQuote(user);
  return `passwd -S -- ${name}\necho ::EXPIRE::\ngetent shadow -- ${name} | cut -d: -f1,8\necho ::END::`;
}

const SUDO_GRANT = (name: string) => `{ usermod -aG sudo -- ${name} || usermod -aG wheel -- ${name}; }`;

/**
 * Create: refused when the name exists (a create must never re-password an
 * existing account), then useradd, chpasswd from the secret file and the sudo
 * group, one chain: a failed step stops the rest.
 */
export function createCommand(user: string, shell: string, sudo: boolean): string {
  const name = shellQuote(user);
  const steps = [
    `if getent passwd -- ${name} >/dev/null; then echo ${shellQuote(`이미 존재하는 계정입니다: ${user}`)}; exit 1; fi`,
    `useradd -m -s ${shellQuote(shell)} -- ${name} 2>&1 &&`,
    `chpasswd < "$${CHPASSWD_FILE}" 2>&1${sudo ? ' &&' : ''}`,
  ];
  if (sudo) steps.push(`${SUDO_GRANT(name)} 2>&1`);
  return `(\n${steps.join('\n')}\n)`;
}

/** Sets the password from the secret file. */
export const PASSWORD_COMMAND = `chpasswd < "$${CHPASSWD_FILE}" 2>&1`;

export { HOME_KEPT, deleteCommand } from '../../lib/pure/accountRemoval';

export function sudoGrantCommand(user: string): string {
  return `${SUDO_GRANT(shellQuote(user))} 2>&1`;
}

/** Revoke, refused on the server too when the account is the last member of sudo and wheel (the page's list may be stale). */
export function sudoRevokeCommand(user: string): string {
  const name = shellQuote(user);
  return [
    `if [ "$(getent group sudo wheel | cut -d: -f4 | tr ',' '\\n' | grep -v '^$' | sort -u)" = ${name} ]; then`,
    `  echo ${shellQuote(`sudo 그룹의 마지막 구성원입니다: ${user}`)}; false`,
    `else { deluser -- ${name} sudo || gpasswd -d ${name} wheel; } 2>&1; fi`,
  ].join('\n');
}

/** Lock also expires the account, so key logins stop too; unlock restores both. */
export function lockCommand(user: string, lock: boolean): string {
  const name = shellQuote(user);
  return lock ? `usermod -L -e 1 -- ${name} 2>&1` : `usermod -U -e '' -- ${name} 2>&1`;
}

/** Changes the login shell and prints the shell the account has afterwards. */
export function shellCommand(user: string, shell: string): string {
  const name = shellQuote(user);
  return `usermod -s ${shellQuote(shell)} -- ${name} 2>&1 && echo "SHELL:$(getent passwd -- ${name} | cut -d: -f7)"`;
}

/** Adds a supplementary group that exists, and prints the groups the account has afterwards. */
export function addGroupCommand(user: string, group: string): string {
  const name = shellQuote(user);
  const g = shellQuote(group);
  return [
    `getent group -- ${g} >/dev/null || { echo ${shellQuote(`그룹이 없습니다: ${group}`)}; false; } &&`,
    `usermod -aG ${g} -- ${name} 2>&1 &&`,
    `echo "GROUPS:$(id -nG -- ${name})"`,
  ].join('\n');
}
