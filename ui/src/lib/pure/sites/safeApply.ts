// A change to a web server's configuration that only counts once the server
// took it: the files are kept first (outside every folder a server reads),
// changed, tested by the tool's exit status, and the server reloaded and the
// reload checked. On any failure everything is put back as it was, tested and
// reloaded again. One remote run does it all, so a lost connection cannot
// leave a changed, untested configuration behind.
import { backupName, DEFAULT_BACKUP_DIR, rootFileCommand } from '../rootFileCommand';
import { lines, sections } from '../parse';
import { shellQuote } from '../quote';
import type { WebServer } from './siteConfig';

export type ConfigChange =
  /** Write a whole file (a link is written through, to its target). */
  | { write: string; content: string; mode?: string }
  /** Make `link` a symbolic link to `to` (enable a site). */
  | { link: string; to: string }
  /** Remove a file or link (disable or delete a site). */
  | { remove: string };

/** How an apply ended, as the command's last "KOVRANE_APPLY=" line says. */
export type ApplyState =
  | 'applied'
  /** Changed and tested; the server is not running, so nothing was reloaded. */
  | 'not-running'
  | 'backup-failed'
  | 'change-failed'
  | 'test-failed'
  | 'reload-failed'
  /** Something failed and the earlier files could not all be put back. */
  | 'restore-failed';

const APPLY_TAG = 'KOVRANE_APPLY';

const TOOLS: Record<WebServer, { test: string; unit: string }> = {
  nginx: { test: 'nginx -t', unit: 'nginx' },
  apache: { test: 'apachectl configtest', unit: 'apache2' },
};

/** The secret that carries the content of the `index`th change. */
export function contentSecret(index: number): string {
  return `KOVRANE_CONTENT_${index}`;
}

function checkPath(path: string): void {
  if (!path.startsWith('/') || /[\0\n]/.test(path) || path.split('/').includes('..')) throw new Error(`잘못된 경로: ${path}`);
}

/**
 * The nginx reload check: the master starts new workers once it has read the
 * new configuration; when it cannot (a port it cannot bind, say) the old
 * workers go on and systemctl still reports success. Waits up to 10 s.
 */
const NGINX_RELOAD = [
  'main=$(systemctl show -p MainPID --value nginx)',
  'before=" $(pgrep -P "$main" | tr \'\\n\' \' \') "',
  'out=$(systemctl reload nginx 2>&1); rc=$?',
  'if [ "$rc" -eq 0 ]; then',
  '  rc=1; i=0',
  '  while [ "$i" -lt 50 ]; do',
  '    for p in $(pgrep -P "$main"); do case "$before" in *" $p "*) ;; *) rc=0 ;; esac; done',
  '    [ "$rc" -eq 0 ] && break',
  '    sleep 0.2; i=$((i + 1))',
  '  done',
  "  [ \"$rc\" -eq 0 ] || out=\"$out$(printf '\\n%s' 'nginx가 새 설정을 읽지 못했습니다:')$(printf '\\n'; tail -n 3 /var/log/nginx/error.log 2>/dev/null)\"",
  'fi',
].join('\n');

/** Apache's reload runs its own configuration test first; a server that died on it is no longer active. */
const APACHE_RELOAD = [
  'out=$(systemctl reload apache2 2>&1); rc=$?',
  'if [ "$rc" -eq 0 ]; then sleep 1; systemctl is-active --quiet apache2 || { rc=1; out="$out$(printf \'\\n%s\' \'apache2가 reload 후 멈췄습니다\')"; }; fi',
].join('\n');

export interface ApplyScript {
  command: string;
  secrets: Record<string, string>;
}

/**
 * The command (run as root, its last status the outcome) and the secrets that
 * carry written contents. Throws on a path it will not touch.
 */
export function safeApplyScript(webServer: WebServer, changes: readonly ConfigChange[], now = new Date()): ApplyScript {
  const { test, unit } = TOOLS[webServer];
  const secrets: Record<string, string> = {};
  const stamp = backupName('', now).replace(/^\./, '');
  const save: string[] = [];
  const apply: string[] = [];
  const restore: string[] = [];
  changes.forEach((change, index) => {
    const path = 'write' in change ? change.write : 'link' in change ? change.link : change.remove;
    checkPath(path);
    const target = shellQuote(path);
    const kept = `"$bk"/${shellQuote(backupName(path, now))}`;
    const flag = `s${index}`;
    // A written file is kept by its content (through a link); a removed or replaced entry as itself.
    const copy = 'write' in change ? 'cp -p' : 'cp -P -p';
    save.push(
      `${flag}=0; if [ -e ${target} ] || [ -L ${target} ]; then ${copy} -- ${target} ${kept} && ${flag}=1 || fail backup-failed; fi`,
    );
    let change_: string;
    if ('write' in change) {
      secrets[contentSecret(index)] = change.content;
      change_ = rootFileCommand(path, { mode: change.mode ?? '644' }, now, contentSecret(index));
      restore.push(`if [ "$${flag}" = 1 ]; then cat -- ${kept} > ${target} || bad=1; else rm -f -- ${target} || bad=1; fi`);
    } else if ('link' in change) {
      checkPath(change.to);
      change_ = `ln -sfn -- ${shellQuote(change.to)} ${target} 2>&1`;
      restore.push(`rm -f -- ${target} || bad=1; if [ "$${flag}" = 1 ]; then cp -P -p -- ${kept} ${target} || bad=1; fi`);
    } else {
      change_ = `rm -f -- ${target} 2>&1`;
      restore.push(`if [ "$${flag}" = 1 ]; then rm -f -- ${target}; cp -P -p -- ${kept} ${target} || bad=1; fi`);
    }
    // Each change only while all before it went well.
    apply.push(`[ "$state" = applied ] && { ${change_}\n} || fail change-failed`);
  });
  const reload = webServer === 'nginx' ? NGINX_RELOAD : APACHE_RELOAD;
  const indent = (text: string, by: string) => by + text.replace(/\n/g, `\n${by}`);
  const command = [
    '(',
    // The connection may go while this runs: finish, so nothing is left half done.
    "trap '' HUP",
    'umask 022',
    `mkdir -p -m 700 -- ${shellQuote(DEFAULT_BACKUP_DIR)} && bk=$(mktemp -d ${shellQuote(`${DEFAULT_BACKUP_DIR}/sites-${stamp}-XXXXXX`)}) || { echo ${APPLY_TAG}=backup-failed; exit 1; }`,
    `active=0; systemctl is-active --quiet ${unit} && active=1`,
    // Whether the configuration passed its test before: a test that failed already is not the rollback's fault.
    `${test} >/dev/null 2>&1; before=$?`,
    'state=applied',
    'fail() { [ "$state" = applied ] && state=$1; return 0; }',
    ...save,
    ...apply,
    'if [ "$state" = applied ]; then',
    `  out=$(${test} 2>&1); rc=$?`,
    '  echo ::TEST::; printf \'%s\\n\' "$out"',
    '  [ "$rc" -eq 0 ] || fail test-failed',
    'fi',
    'if [ "$state" = applied ]; then',
    '  if [ "$active" = 1 ]; then',
    indent(reload, '    '),
    '    echo ::RELOAD::; printf \'%s\\n\' "$out"',
    '    [ "$rc" -eq 0 ] || fail reload-failed',
    '  else',
    '    state=not-running',
    '  fi',
    'fi',
    'case "$state" in applied|not-running|backup-failed) ;; *)',
    '  bad=0',
    ...[...restore].reverse().map((line) => `  ${line}`),
    `  out=$(${test} 2>&1) || [ "$before" -ne 0 ] || bad=1`,
    '  echo ::RETEST::; printf \'%s\\n\' "$out"',
    '  if [ "$active" = 1 ]; then',
    `    if systemctl is-active --quiet ${unit}; then systemctl reload ${unit} 2>&1 || bad=1; else systemctl start ${unit} 2>&1 || bad=1; fi`,
    '  fi',
    '  [ "$bad" = 0 ] || state=restore-failed',
    'esac',
    'echo ::END::',
    `echo "${APPLY_TAG}=$state"`,
    '[ "$state" = applied ] || [ "$state" = not-running ]',
    ')',
  ].join('\n');
  return { command, secrets };
}

export interface ApplyResult {
  ok: boolean;
  /** Null when the command never said how it ended (a refused call, a cut-off run). */
  state: ApplyState | null;
  /** The configuration test's own output (the first test, on the changed files). */
  test: string;
  /** What the reload said. */
  reload: string;
  /** The test after putting the files back. */
  retest: string;
  /** The command's whole output, or the core's error text when the call failed. */
  output: string;
}

const STATES = new Set<ApplyState>([
  'applied',
  'not-running',
  'backup-failed',
  'change-failed',
  'test-failed',
  'reload-failed',
  'restore-failed',
]);

/** Reads an apply's output (markers already removed or not). */
export function readApply(output: string): ApplyResult {
  let state: ApplyState | null = null;
  for (const line of lines(output)) {
    const value = line.trim().startsWith(`${APPLY_TAG}=`) ? line.trim().slice(APPLY_TAG.length + 1) : null;
    if (value !== null && STATES.has(value as ApplyState)) state = value as ApplyState;
  }
  const parts = sections(output, 'colons');
  return {
    ok: state === 'applied' || state === 'not-running',
    state,
    test: parts.get('TEST') ?? '',
    reload: parts.get('RELOAD') ?? '',
    retest: parts.get('RETEST') ?? '',
    output,
  };
}

/** What went wrong, in the operator's words, for a failed apply; "" for a successful one. */
export function applyFailure(result: ApplyResult): string {
  switch (result.state) {
    case 'applied':
    case 'not-running':
      return '';
    case 'test-failed':
      return `문법 오류! 원본으로 복구됨.\n${result.test}`;
    case 'reload-failed':
      return `reload 실패! 원본으로 복구됨.\n${result.reload}`;
    case 'backup-failed':
      return `백업 실패 — 아무것도 바꾸지 않았습니다.\n${lastWords(result.output)}`;
    case 'change-failed':
      return `파일 변경 실패! 원본으로 복구됨.\n${lastWords(result.output)}`;
    case 'restore-failed':
      return `원본 복구 실패! 설정을 직접 확인하세요.\n${[result.test, result.reload, result.retest].filter(Boolean).join('\n')}`;
    default:
      return lastWords(result.output) || '명령이 끝을 알리지 않았습니다';
  }
}

function lastWords(output: string): string {
  return lines(output)
    .filter((line) => !/^(::[A-Z]+::|KOVRANE_)/.test(line.trim()))
    .slice(-10)
    .join('\n')
    .trim();
}
