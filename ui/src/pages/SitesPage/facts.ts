// What the removal card needs to know about a site before it offers anything:
// the size and owner of its root, its certificate lineages, the accounts (for
// the guards), the owners of the other sites' roots, the exact text of shared
// configuration files, and its database, database user and that user's other
// rights. One root command and one database statement.
import { lines, sections } from '../../lib/pure/parse';
import { shellQuote } from '../../lib/pure/quote';
import { sqlString } from '../../lib/pure/mysqlText';
import { checkDatabaseName, checkDomain } from '../../lib/pure/validate';
import type { Site } from '../../lib/pure/sites/siteList';
import { base64ReadCommand, textOf } from './commands';

/** A du that would outlast the command's silence limit is given up. */
const DU_SECONDS = 90;

export interface FactsRequest {
  /** The root to measure and own (already normalised), or "" when the site has none or it is refused. */
  root: string;
  /** Certificate lineage names worth looking for. */
  lineages: readonly string[];
  /** Roots of the other sites, whose owners are counted. */
  otherRoots: readonly string[];
  /** Configuration files shared with other sites: their exact text is needed to cut one site out. */
  sharedFiles: readonly string[];
}

/** The shell part, as root. Every value is one quoted word. */
export function factsCommand(request: FactsRequest): string {
  const words = (values: readonly string[]) => values.map(shellQuote).join(' ');
  const parts = ['echo ::DU::'];
  if (request.root) {
    const root = shellQuote(request.root);
    parts.push(
      `timeout ${DU_SECONDS} du -sh --one-file-system -- ${root} 2>/dev/null | awk '{print $1}'`,
      'echo ::OWNER::',
      `stat -c '%U %u' -- ${root} 2>/dev/null`,
    );
  }
  parts.push('echo ::CERTS::');
  if (request.lineages.length > 0)
    parts.push(`for n in ${words(request.lineages)}; do [ -d "/etc/letsencrypt/live/$n" ] && echo "$n"; done`);
  parts.push('echo ::PASSWD::', 'getent passwd | cut -d: -f1,3,6', 'echo ::SUDO::', 'getent group sudo wheel admin | cut -d: -f4');
  parts.push('echo ::ROOTS::');
  if (request.otherRoots.length > 0) parts.push(`for d in ${words(request.otherRoots)}; do stat -c '%U %n' -- "$d" 2>/dev/null; done`);
  request.sharedFiles.forEach((file, index) => {
    // Base64 survives the output cleaning; the lines around it say the file was read whole.
    parts.push(`echo ::SHARED${index}::`, base64ReadCommand(file));
  });
  parts.push('echo ::END::');
  return parts.join('\n');
}

export interface Account {
  name: string;
  uid: number;
  home: string;
}

export interface ShellFacts {
  docSize: string;
  /** The root's owner, "" when it could not be read (no root, or it is gone). */
  owner: string;
  ownerUid: number | null;
  /** Lineages that exist under /etc/letsencrypt/live. */
  lineages: string[];
  accounts: Account[];
  sudoMembers: string[];
  /** Owner of each other root that exists. */
  rootOwners: Map<string, string>;
  /** Exact text of each shared file, by path; a file that could not be read whole is missing. */
  shared: Map<string, string>;
}

export function parseFacts(output: string, request: FactsRequest): ShellFacts {
  const parts = sections(output, 'colons');
  const docSize = lines(parts.get('DU')).pop()?.trim() || '-';
  const ownerLine = (parts.get('OWNER') ?? '').split('\n').pop()?.trim() ?? '';
  const ownerMatch = /^(\S+) (\d+)$/.exec(ownerLine);
  const wanted = new Set(request.lineages);
  const accounts: Account[] = [];
  for (const line of lines(parts.get('PASSWD'))) {
    const [name, uid, ...home] = line.trim().split(':');
    if (name && /^\d+$/.test(uid ?? '')) accounts.push({ name, uid: Number(uid), home: home.join(':') });
  }
  const rootOwners = new Map<string, string>();
  const otherRoots = new Set(request.otherRoots);
  for (const line of lines(parts.get('ROOTS'))) {
    const at = line.indexOf(' ');
    if (at > 0 && otherRoots.has(line.slice(at + 1))) rootOwners.set(line.slice(at + 1), line.slice(0, at));
  }
  const shared = new Map<string, string>();
  request.sharedFiles.forEach((file, index) => {
    const text = textOf(parts.get(`SHARED${index}`));
    if (text !== null) shared.set(file, text);
  });
  return {
    docSize: request.root ? docSize : '-',
    owner: request.root && ownerMatch ? ownerMatch[1] : '',
    ownerUid: request.root && ownerMatch ? Number(ownerMatch[2]) : null,
    lineages: lines(parts.get('CERTS'))
      .map((line) => line.trim())
      .filter((name) => wanted.has(name)),
    accounts,
    sudoMembers: [
      ...new Set(
        lines(parts.get('SUDO'))
          .flatMap((line) => line.split(','))
          .map((name) => name.trim())
          .filter(Boolean),
      ),
    ],
    rootOwners,
    shared,
  };
}

/** The database and user a site was given at creation: the domain with "." as "_", the user that cut to 16. */
export function derivedDatabase(domain: string): { dbName: string; dbUser: string } | null {
  const dbName = domain.replace(/\./g, '_');
  return checkDatabaseName(dbName) === null ? { dbName, dbUser: dbName.slice(0, 16) } : null;
}

/** The site's lineage names: its domain and the lineages its certificate paths name, those that are domains. */
export function lineageCandidates(site: Site): string[] {
  const names = [site.domain];
  for (const path of site.certificates) {
    const match = /^\/etc\/letsencrypt\/live\/([^/]+)\//.exec(path);
    if (match) names.push(match[1]);
  }
  return [...new Set(names)].filter((name) => checkDomain(name) === null);
}

/** How the server names the account in its grant tables. */
function grantee(user: string): string {
  return sqlString(`'${user}'@'localhost'`);
}

/**
 * One statement for MariaDB and MySQL 8 alike: the database and its size (a
 * database without tables too), whether the user exists, and the other
 * databases it has rights on ("*" for rights on all of them).
 */
export function databaseFactsSql(dbName: string, dbUser: string): string {
  return [
    `SELECT 'DB', s.SCHEMA_NAME, IFNULL(ROUND(SUM(t.DATA_LENGTH + t.INDEX_LENGTH) / 1024 / 1024, 1), 0) FROM information_schema.SCHEMATA s LEFT JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = s.SCHEMA_NAME WHERE s.SCHEMA_NAME = ${sqlString(dbName)} GROUP BY s.SCHEMA_NAME;`,
    `SELECT 'USER', COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = ${grantee(dbUser)};`,
    otherRightsSql(dbName, dbUser, "SELECT 'OTHER', o.name"),
  ].join('\n');
}

/** The other databases the user has rights on, in rows of `select`. Shared with the removal's own check. */
export function otherRightsSql(dbName: string, dbUser: string, select = 'SELECT o.name'): string {
  const who = grantee(dbUser);
  const db = sqlString(dbName);
  const dbEscaped = sqlString(dbName.replace(/_/g, '\\_'));
  return (
    `${select} FROM (` +
    `SELECT TABLE_SCHEMA AS name FROM information_schema.SCHEMA_PRIVILEGES WHERE GRANTEE = ${who} ` +
    `UNION SELECT TABLE_SCHEMA FROM information_schema.TABLE_PRIVILEGES WHERE GRANTEE = ${who} ` +
    `UNION SELECT '*' FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = ${who} AND PRIVILEGE_TYPE <> 'USAGE'` +
    `) o WHERE o.name NOT IN (${db}, ${dbEscaped});`
  );
}

export interface DatabaseFacts {
  dbName: string;
  dbSize: string;
  /** The user, when it exists. */
  dbUser: string;
  /** Other databases the user has rights on ("*" for all). */
  otherRights: string[];
}

export function parseDatabaseFacts(rows: readonly (string | null)[][], derived: { dbName: string; dbUser: string }): DatabaseFacts {
  const facts: DatabaseFacts = { dbName: '', dbSize: '-', dbUser: '', otherRights: [] };
  let userExists = false;
  for (const [tag, first, second] of rows) {
    if (tag === 'DB' && first === derived.dbName) {
      facts.dbName = derived.dbName;
      facts.dbSize = `${second ?? '0'} MB`;
    } else if (tag === 'USER') {
      userExists = Number(first) > 0;
    } else if (tag === 'OTHER' && first) {
      facts.otherRights.push(first);
    }
  }
  if (facts.dbName && userExists) facts.dbUser = derived.dbUser;
  return facts;
}
