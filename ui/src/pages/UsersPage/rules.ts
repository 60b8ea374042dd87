// What the Users page allows: account names, the shells it offers, and the
// account guard that keeps the operator from locking themselves out.
import { checkAccountChange } from '../../lib/pure/guards';

export interface ShellChoice {
  path: string;
  /** The last path component, as rows show it. */
  name: string;
  /** The create form's label. */
  label: string;
}

/** The shells the page knows, in the form's order. */
export const SHELLS: readonly ShellChoice[] = [
  { path: '/bin/bash', name: 'bash', label: 'bash' },
  { path: '/bin/zsh', name: 'zsh', label: 'zsh' },
  { path: '/bin/sh', name: 'sh', label: 'sh' },
  { path: '/usr/bin/fish', name: 'fish', label: 'fish' },
  { path: '/usr/sbin/nologin', name: 'nologin', label: 'nologin (SFTP 전용)' },
];

/**
 * The known shells that the server has installed: listed in /etc/shells and
 * executable (nologin is never listed there, yet is offered when present).
 * `installed` is what the load found.
 */
export function offeredShells(installed: readonly string[]): ShellChoice[] {
  return SHELLS.filter((shell) => installed.includes(shell.path));
}

/** The last path component of a shell. */
export function shellName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1) || path;
}

/** What the create form says of a name the account-name check refuses. */
export const NAME_MESSAGE = '유저명: 영문/숫자/하이픈/언더스코어 (1-32자)';

export interface GuardFacts {
  /** The server record's login user. */
  loginUser: string;
  /** The login user as the server names it (`whoami`). */
  whoami: string;
  /** Members of sudo and wheel. */
  sudoers: ReadonlySet<string>;
}

/**
 * Why delete, lock, shell change or sudo revoke must not touch this account,
 * or null: never root, the login user (by the record or by the server's
 * answer), a system account, or the last member of sudo/wheel.
 */
export function refusal(account: { username: string; uid: number }, facts: GuardFacts): string | null {
  const target = { name: account.username, uid: account.uid };
  const sudoMembers = [...facts.sudoers];
  for (const loginUser of new Set([facts.loginUser, facts.whoami])) {
    const reason = checkAccountChange(target, { loginUser, sudoMembers });
    if (reason) return reason;
  }
  return null;
}
