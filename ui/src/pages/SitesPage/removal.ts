// What removing a site may touch, decided before anything runs: the rows the
// card offers (each with the reason it is refused, if it is), what "전체 선택"
// ticks, and the steps of the run in their fixed order.
import { deleteCommand } from '../../lib/pure/accountRemoval';
import { checkAccountChange, checkDestructivePath } from '../../lib/pure/guards';
import { MYSQL_OPTIONS, mysqlClient, mysqlStep, sqlIdentifier, sqlString, type DbLogin } from '../../lib/pure/mysqlText';
import { shellQuote } from '../../lib/pure/quote';
import { safeApplyScript, type ConfigChange } from '../../lib/pure/sites/safeApply';
import { CONFIG_ROOT, baseName, parseConfigFile, type ParsedFile, type SiteBlock } from '../../lib/pure/sites/siteConfig';
import type { Site } from '../../lib/pure/sites/siteList';
import type { StepLogLine } from '../../lib/runners/steps';
import { otherRightsSql, type DatabaseFacts, type ShellFacts } from './facts';

export type Item = 'config' | 'files' | 'db' | 'dbUser' | 'ssl' | 'sysUser';
export type Selection = Record<Item, boolean>;

/** Folders that hold a package's files, never a site's own. */
const PACKAGE_ROOTS = ['/usr/share/nginx/html'];

/** A document root as the removal uses it: trailing "/" gone (a link's target would be emptied through it). */
export function normaliseRoot(root: string): string {
  return root.length > 1 ? root.replace(/\/+$/, '') : root;
}

export interface OtherRoot {
  root: string;
  /** The site it belongs to, for the message. */
  label: string;
}

/** Roots of every block that is not the site's (listed or not: default sites and the other server count too). */
export function otherRoots(site: Site, files: readonly ParsedFile[]): OtherRoot[] {
  const own = new Set(site.blocks);
  return files.flatMap((file) =>
    file.blocks
      .filter((block) => !own.has(block) && block.root.startsWith('/'))
      .map((block) => ({ root: normaliseRoot(block.root), label: block.names.find((name) => name !== '_') ?? baseName(file.path) })),
  );
}

/** Why the root may not be deleted, or null: the path guard, package folders, and any overlap with another site's root. */
export function rootRefusal(path: string, homes: readonly string[], others: readonly OtherRoot[]): string | null {
  const basic = checkDestructivePath(path, homes);
  if (basic) return basic;
  if (PACKAGE_ROOTS.includes(path)) return `보호된 디렉터리입니다: ${path}`;
  for (const other of others) {
    if (other.root === path) return `다른 사이트(${other.label})도 쓰는 문서 루트입니다: ${path}`;
    if (other.root.startsWith(`${path}/`)) return `다른 사이트(${other.label})의 문서 루트를 포함합니다: ${other.root}`;
    if (path.startsWith(`${other.root}/`)) return `다른 사이트(${other.label})의 문서 루트 안에 있습니다: ${other.root}`;
  }
  return null;
}

export interface ConfigPlan {
  changes: ConfigChange[];
  /** Files removed whole. */
  deleted: string[];
  /** Files that serve other sites too: only this site's blocks are cut out. */
  trimmed: string[];
  /** The other sites of the trimmed files. */
  sharedWith: string[];
  refusal: string | null;
}

function blockDomain(block: SiteBlock): string | undefined {
  return block.names.find((name) => name !== '_');
}

/**
 * The configuration change: a file that serves only this site goes (with the
 * sites-available file its link points to); a file that serves others too
 * keeps their blocks and loses this site's, cut from its exact text.
 */
export function configPlan(site: Site, files: readonly ParsedFile[], exact: ReadonlyMap<string, string>): ConfigPlan {
  const plan: ConfigPlan = { changes: [], deleted: [], trimmed: [], sharedWith: [], refusal: null };
  const own = new Set(site.blocks);
  const available = `${CONFIG_ROOT[site.webServer]}/sites-available/`;
  for (const path of site.files) {
    const file = files.find((entry) => entry.path === path);
    if (!file) continue;
    const others = file.blocks.filter((block) => !own.has(block));
    if (others.length === 0) {
      plan.deleted.push(path);
      plan.changes.push({ remove: path });
      if (file.target !== path && file.target.startsWith(available)) plan.changes.push({ remove: file.target });
      continue;
    }
    for (const block of others) {
      const name = blockDomain(block);
      if (name && !plan.sharedWith.includes(name)) plan.sharedWith.push(name);
    }
    const text = exact.get(path);
    if (text === undefined) {
      plan.refusal = `공유 설정 파일을 읽지 못했습니다: ${path}`;
      continue;
    }
    const blocks = parseConfigFile({ ...file, text }).blocks;
    const mine = blocks.filter((block) => blockDomain(block) === site.domain);
    const scanned = file.blocks.filter((block) => own.has(block)).length;
    if (mine.some((block) => block.source !== path)) {
      plan.refusal = `포함된 파일에 있는 블록은 잘라낼 수 없습니다: ${path}`;
    } else if (mine.length !== scanned) {
      plan.refusal = `설정 파일이 바뀌었습니다. 새로고침 후 다시 시도하세요: ${path}`;
    } else {
      let rest = text;
      for (const block of [...mine].sort((a, b) => b.start - a.start)) {
        const end = rest[block.end] === '\n' ? block.end + 1 : block.end;
        rest = rest.slice(0, block.start) + rest.slice(end);
      }
      plan.trimmed.push(path);
      plan.changes.push({ write: path, content: rest });
    }
  }
  return plan;
}

/** Enabled files that would still use the lineage after the removal (with the site's blocks gone when its configuration goes). */
export function certificateUsers(lineage: string, site: Site, files: readonly ParsedFile[], configGoes: boolean): string[] {
  const prefix = `/etc/letsencrypt/live/${lineage}/`;
  const gone = new Set(configGoes ? site.blocks : []);
  const users = files
    .filter((file) => file.loaded)
    .flatMap((file) => file.blocks)
    .filter((block) => !gone.has(block) && block.certificates.some((path) => path.startsWith(prefix)))
    .map((block) => block.file);
  return [...new Set(users)];
}

export interface Offer {
  config: ConfigPlan;
  /** The root and why it may not go; null without a root. */
  files: { path: string; size: string; refusal: string | null } | null;
  db: { name: string; size: string } | null;
  dbUser: { name: string; refusal: string | null } | null;
  /** Lineages that exist, and who else uses them with and without the configuration going. */
  ssl: { lineages: string[]; usersIfKept: string[]; usersIfRemoved: string[] } | null;
  sysUser: { name: string; refusal: string | null; siteCount: number } | null;
  /** Why the database facts are unknown ("" when they are known or there is no database to look for). */
  dbError: string;
}

export interface OfferInput {
  site: Site;
  files: readonly ParsedFile[];
  shell: ShellFacts;
  database: DatabaseFacts;
  dbError: string;
  /** The server record's login user. */
  loginUser: string;
}

const NOT_SYSTEM_USERS = new Set(['www-data', 'root', '']);

export function removalOffer({ site, files, shell, database, dbError, loginUser }: OfferInput): Offer {
  const homes = shell.accounts.map((account) => account.home).filter((home) => home.startsWith('/'));
  const root = site.documentRoot ? normaliseRoot(site.documentRoot) : '';
  const owner = shell.owner;
  const account = shell.accounts.find((entry) => entry.name === owner);
  let sysUser: Offer['sysUser'] = null;
  if (root && !NOT_SYSTEM_USERS.has(owner) && account) {
    const siteCount = 1 + [...shell.rootOwners.values()].filter((name) => name === owner).length;
    const refusal = checkAccountChange({ name: owner, uid: shell.ownerUid ?? account.uid }, { loginUser, sudoMembers: shell.sudoMembers });
    sysUser = { name: owner, refusal, siteCount };
  }
  const lineages = shell.lineages;
  return {
    config: configPlan(site, files, shell.shared),
    files: root ? { path: root, size: shell.docSize, refusal: rootRefusal(root, homes, otherRoots(site, files)) } : null,
    db: database.dbName ? { name: database.dbName, size: database.dbSize } : null,
    dbUser: database.dbUser
      ? {
          name: database.dbUser,
          refusal:
            database.otherRights.length > 0 ? `다른 데이터베이스에도 권한이 있어 유지합니다: ${database.otherRights.join(', ')}` : null,
        }
      : null,
    ssl:
      lineages.length > 0
        ? {
            lineages,
            usersIfKept: [...new Set(lineages.flatMap((name) => certificateUsers(name, site, files, false)))],
            usersIfRemoved: [...new Set(lineages.flatMap((name) => certificateUsers(name, site, files, true)))],
          }
        : null,
    sysUser,
    dbError,
  };
}

/** Whether an item can be ticked under the current selection. */
export function allowed(item: Item, offer: Offer, selection: Selection): boolean {
  switch (item) {
    case 'config':
      return offer.config.refusal === null;
    case 'files':
      return offer.files !== null && offer.files.refusal === null;
    case 'db':
      return offer.db !== null;
    case 'dbUser':
      return offer.dbUser !== null && offer.dbUser.refusal === null && selection.db;
    case 'ssl':
      return offer.ssl !== null && (selection.config ? offer.ssl.usersIfRemoved : offer.ssl.usersIfKept).length === 0;
    case 'sysUser':
      return offer.sysUser !== null && offer.sysUser.refusal === null;
  }
}

const NOTHING: Selection = { config: false, files: false, db: false, dbUser: false, ssl: false, sysUser: false };

/** The card opens with the configuration ticked (when it may go). */
export function initialSelection(offer: Offer | null): Selection {
  return { ...NOTHING, config: offer === null || offer.config.refusal === null };
}

/** Drops what the rest of the selection no longer allows (the database user without its database, a certificate still in use). */
function settle(selection: Selection, offer: Offer): Selection {
  const next = { ...selection };
  for (const item of ['config', 'files', 'db', 'dbUser', 'ssl', 'sysUser'] as const)
    if (next[item] && !allowed(item, offer, next)) next[item] = false;
  return next;
}

export function toggle(selection: Selection, item: Item, offer: Offer): Selection {
  if (!selection[item] && !allowed(item, offer, selection)) return selection;
  return settle({ ...selection, [item]: !selection[item] }, offer);
}

/** Everything that may go, but never the system user: the operator ticks that by hand. */
export function selectAll(offer: Offer): Selection {
  const all: Selection = { config: true, files: true, db: true, dbUser: true, ssl: true, sysUser: false };
  // The configuration first: whether the certificate may go depends on it.
  return settle(settle(all, offer), offer);
}

/** A ticked database user alone does not start a run. */
export function canRun(selection: Selection): boolean {
  return selection.config || selection.files || selection.db || selection.ssl || selection.sysUser;
}

export interface RemovalStep {
  /** The line logged when the step starts, and when it is done. */
  start: string;
  done: string;
  /** What failed, for "❌ 오류: {name} 실패". */
  name: string;
  command: string;
  secrets?: Record<string, string>;
}

const SQL_CHECK = 'KOVRANE_SQL_CHECK';

/** Refuses (exit 1, saying why) when the user has rights on another database, then drops it. */
function dropUserStep(login: DbLogin, dbName: string, dbUser: string): { command: string; secrets: Record<string, string> } {
  const drop = mysqlStep(login, `DROP USER IF EXISTS ${sqlString(dbUser)}@'localhost';\nFLUSH PRIVILEGES;`);
  const client = mysqlClient(MYSQL_OPTIONS in drop.secrets);
  return {
    command: [
      '(',
      `n=$(${client} -B -N <"$${SQL_CHECK}" 2>&1) || { printf '%s\\n' "$n"; exit 1; }`,
      `[ -z "$n" ] || { printf '%s\\n' ${shellQuote('다른 데이터베이스에도 권한이 있어 삭제하지 않습니다:')} "$n"; exit 1; }`,
      drop.command,
      ')',
    ].join('\n'),
    secrets: { ...drop.secrets, [SQL_CHECK]: otherRightsSql(dbName, dbUser) },
  };
}

/** Refuses while an enabled configuration still names the lineage; then certbot removes it (or, failing that, its folders go). */
function certificateCommand(lineages: readonly string[]): string {
  const names = lineages.map(shellQuote).join(' ');
  return [
    '(',
    `for n in ${names}; do`,
    '  f=$(grep -RlF -- "/etc/letsencrypt/live/$n/" /etc/nginx/sites-enabled /etc/nginx/conf.d /etc/apache2/sites-enabled /etc/apache2/conf-enabled 2>/dev/null)',
    `  [ -z "$f" ] || { printf '%s\\n' "인증서를 쓰는 설정이 남아 있습니다 ($n):" "$f"; exit 1; }`,
    'done',
    `for n in ${names}; do`,
    '  certbot delete --cert-name "$n" --non-interactive 2>&1 || rm -rf -- "/etc/letsencrypt/live/$n" "/etc/letsencrypt/archive/$n" "/etc/letsencrypt/renewal/$n.conf"',
    '  [ ! -e "/etc/letsencrypt/live/$n" ] || exit 1',
    'done',
    ')',
  ].join('\n');
}

/** The run's steps in their fixed order; only what is ticked and allowed. Throws when a login cannot be written. */
export function removalSteps(site: Site, offer: Offer, selection: Selection, login: DbLogin): RemovalStep[] {
  const steps: RemovalStep[] = [];
  const on = (item: Item) => selection[item] && allowed(item, offer, selection);
  if (on('config')) {
    const script = safeApplyScript(site.webServer, offer.config.changes);
    steps.push({ start: '📝 웹서버 설정 삭제...', done: '✅ 웹서버 설정 삭제 완료', name: '웹서버 설정 삭제', ...script });
  }
  if (on('files') && offer.files) {
    const root = offer.files.path;
    steps.push({
      start: `📁 웹 파일 삭제: ${root}`,
      done: '✅ 웹 파일 삭제 완료',
      name: '웹 파일 삭제',
      command: `rm -rf --one-file-system -- ${shellQuote(root)} 2>&1`,
    });
  }
  if (on('db') && offer.db) {
    const drop = mysqlStep(login, `DROP DATABASE IF EXISTS ${sqlIdentifier(offer.db.name)};`);
    steps.push({ start: `🗄️ 데이터베이스 삭제: ${offer.db.name}`, done: '✅ 데이터베이스 삭제 완료', name: '데이터베이스 삭제', ...drop });
  }
  if (on('dbUser') && offer.dbUser && offer.db) {
    const drop = dropUserStep(login, offer.db.name, offer.dbUser.name);
    steps.push({ start: `👤 DB 사용자 삭제: ${offer.dbUser.name}`, done: '✅ DB 사용자 삭제 완료', name: 'DB 사용자 삭제', ...drop });
  }
  if (on('ssl') && offer.ssl) {
    steps.push({
      start: `🔒 SSL 인증서 삭제: ${site.domain}`,
      done: '✅ SSL 인증서 삭제 완료',
      name: 'SSL 인증서 삭제',
      command: certificateCommand(offer.ssl.lineages),
    });
  }
  if (on('sysUser') && offer.sysUser) {
    steps.push({
      start: `🧑 시스템 사용자 삭제: ${offer.sysUser.name}`,
      done: '✅ 시스템 사용자 삭제 완료',
      name: '시스템 사용자 삭제',
      command: deleteCommand(offer.sysUser.name),
    });
  }
  return steps;
}

/**
 * Turns the step runner's lines into the card's log: each step's own start
 * and done texts, and a failure as "❌ 오류: {name} 실패" followed by the
 * command's last lines.
 */
export function removalLogger(steps: readonly RemovalStep[], push: (line: StepLogLine) => void): (line: StepLogLine) => void {
  let index = -1;
  let held: StepLogLine[] = [];
  return (line) => {
    switch (line.kind) {
      case 'start':
        index += 1;
        push({ kind: 'start', text: steps[index]?.start ?? line.text });
        break;
      case 'ok':
        push({ kind: 'ok', text: steps[index]?.done ?? line.text });
        break;
      case 'output':
        held.push(line);
        break;
      case 'fail':
        push({ kind: 'fail', text: `❌ 오류: ${steps[index]?.name ?? line.text} 실패` });
        held.forEach(push);
        held = [];
        break;
      case 'stopped':
        push({ kind: 'fail', text: '❌ 오류: 중단되었습니다 (서버 연결이 끊겼거나 페이지를 떠났습니다)' });
        break;
    }
  };
}
