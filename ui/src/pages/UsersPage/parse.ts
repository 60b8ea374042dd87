// Readers of the Users page's command output: pure, never throwing, tolerant
// of stray lines that profile scripts print.
import { lines, nonEmptyLines, sections, taggedLines, tokens, toInt } from '../../lib/pure/parse';

export interface Account {
  username: string;
  uid: number;
  gid: number;
  home: string;
  /** The full path of the login shell. */
  shell: string;
  /** Supplementary group names joined with ", ". */
  groups: string;
  /** A member of the sudo (or wheel) group: what the badge switches. */
  hasSudo: boolean;
  /** sudo lets the account run commands by a rule of its own (a file in /etc/sudoers.d), not through the group. */
  sudoByRule: boolean;
  locked: boolean;
  /** Text or empty. */
  lastLogin: string;
}

export interface GroupFacts {
  /** Supplementary groups by member name. */
  groupsOf: Map<string, string[]>;
  /** Members of "sudo" and "wheel". */
  sudoers: Set<string>;
}

/** /etc/group: members get the group's name; members of sudo and wheel are the sudoers. */
export function parseGroups(text: string): GroupFacts {
  const groupsOf = new Map<string, string[]>();
  const sudoers = new Set<string>();
  for (const line of lines(text)) {
    const fields = line.split(':');
    if (fields.length < 4) continue;
    const group = fields[0].trim();
    const members = fields[3]
      .split(',')
      .map((member) => member.trim())
      .filter((member) => member !== '');
    for (const member of members) {
      groupsOf.set(member, [...(groupsOf.get(member) ?? []), group]);
      if (group === 'sudo' || group === 'wheel') sudoers.add(member);
    }
  }
  return { groupsOf, sudoers };
}

/** A `passwd -S` word that means the password is locked. */
function lockedWord(word: string | undefined): boolean {
  return word === 'L' || word === 'LK';
}

/**
 * Locked accounts: a locked password ("L", "LK") or an expiry day that has
 * come (lock sets both; either alone already stops some logins).
 */
export function parseLocked(passwdS: string, expiries: string, today: number): Set<string> {
  const locked = new Set<string>();
  for (const line of nonEmptyLines(passwdS)) {
    const words = tokens(line);
    if (lockedWord(words[1])) locked.add(words[0]);
  }
  for (const line of nonEmptyLines(expiries)) {
    const [name, expire] = line.split(':');
    if (name && expire && /^\d+$/.test(expire) && Number(expire) <= today) locked.add(name);
  }
  return locked;
}

/** Days since 1970-01-01 (the shadow file's unit). */
export function daysSinceEpoch(now: number): number {
  return Math.floor(now / 86_400_000);
}

/** lastlog lines (header dropped): the second to fourth words, or "접속 없음" for "**Never". */
export function parseLastLogins(text: string): Map<string, string> {
  const logins = new Map<string, string>();
  for (const line of nonEmptyLines(text)) {
    const words = tokens(line);
    if (words.length >= 4 && words[1] !== '**Never') logins.set(words[0], words.slice(1, 4).join(' '));
    else if (words.length >= 2 && words[1] === '**Never') logins.set(words[0], '접속 없음');
  }
  return logins;
}

/** The first word of each `who` line, once. */
export function parseWho(text: string): Set<string> {
  return new Set(nonEmptyLines(text).map((line) => tokens(line)[0]));
}

export interface LoadParts {
  passwd: string;
  lastlog: string;
  who: string;
  group: string;
  /** `passwd -S -a` output; null when the root part failed (the lock states then stay unknown). */
  passwdS: string | null;
  expiries: string;
  /** The accounts sudo lets run commands, by any rule; null when unknown. */
  sudoRules?: readonly string[] | null;
  today: number;
}

/** The account rows from all parts of a load. */
export function buildAccounts(parts: LoadParts, previousLocked: ReadonlySet<string> = new Set()): Account[] {
  const { groupsOf, sudoers } = parseGroups(parts.group);
  const locked = parts.passwdS === null ? previousLocked : parseLocked(parts.passwdS, parts.expiries, parts.today);
  const logins = parseLastLogins(parts.lastlog);
  const accounts: Account[] = [];
  for (const line of nonEmptyLines(parts.passwd)) {
    const [name, uid, gid, home, shell] = line.split(':');
    if (!name || uid === undefined) continue;
    accounts.push({
      username: name,
      uid: toInt(uid),
      gid: toInt(gid),
      home: home ?? '',
      shell: shell ?? '',
      groups: (groupsOf.get(name) ?? []).join(', '),
      hasSudo: sudoers.has(name) || name === 'root',
      sudoByRule: !sudoers.has(name) && name !== 'root' && (parts.sudoRules?.includes(name) ?? false),
      locked: locked.has(name),
      lastLogin: logins.get(name) ?? '',
    });
  }
  return accounts;
}

export interface PlainLoad {
  passwd: string;
  lastlog: string;
  who: string;
  group: string;
  whoami: string;
  shells: string[];
  /** False when the output lacks its closing marker (a cut or failed run). */
  complete: boolean;
}

/** The sections of the plain load command. */
export function parsePlainLoad(output: string): PlainLoad {
  const parts = sections(output, 'colons');
  return {
    passwd: parts.get('PASSWD') ?? '',
    lastlog: parts.get('LASTLOG') ?? '',
    who: parts.get('WHO') ?? '',
    group: parts.get('GROUP') ?? '',
    whoami: (parts.get('WHOAMI') ?? '').trim(),
    shells: [...new Set(nonEmptyLines(parts.get('SHELLS')))],
    complete: parts.has('END') && parts.has('PASSWD'),
  };
}

/** The root part: `passwd -S` lines, "name:expiry" lines and the accounts sudo lets run commands; null when incomplete. */
export function parseLockLoad(output: string): { passwdS: string; expiries: string; sudoRules: string[] | null } | null {
  const all = lines(output);
  const expireAt = all.findIndex((line) => line.trim() === '::EXPIRE::');
  const endAt = all.findIndex((line, index) => index > expireAt && line.trim() === '::END::');
  if (expireAt < 0 || endAt < 0) return null;
  const sudoAt = all.findIndex((line, index) => index > expireAt && index < endAt && line.trim() === '::SUDO::');
  const expiriesEnd = sudoAt < 0 ? endAt : sudoAt;
  return {
    passwdS: all.slice(0, expireAt).join('\n'),
    expiries: all.slice(expireAt + 1, expiriesEnd).join('\n'),
    sudoRules: sudoAt < 0 ? null : nonEmptyLines(all.slice(sudoAt + 1, endAt).join('\n')),
  };
}

/** The existence check: the last line is a count above 0. */
export function existsFrom(output: string): boolean {
  const all = nonEmptyLines(output);
  return all.length > 0 && /^\d+$/.test(all[all.length - 1]) && Number(all[all.length - 1]) > 0;
}

/** The lock check of one account. */
export function lockedFrom(output: string, user: string, today: number): boolean {
  const parsed = parseLockLoad(output);
  if (!parsed) return false;
  const passwdLine = nonEmptyLines(parsed.passwdS).find((line) => tokens(line)[0] === user);
  return parseLocked(passwdLine ?? '', parsed.expiries, today).has(user);
}

/** The value of the last "TAG:value" line. */
export function lastTagged(output: string, tag: string): string | null {
  const found = taggedLines(output, tag);
  return found.length ? found[found.length - 1] : null;
}
