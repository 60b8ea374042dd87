// The Cron page's command texts, all run as root. The crontab user is one of
// the server's own accounts (root, www-data and those of UID 1000 and up) and
// enters as one quoted word after the account-name check; the line to add or
// delete, and the command run now, travel in owner-only files
// ($KOVRANE_CRONLINE, $KOVRANE_CRONCMD), never in the text: no shell's echo
// rewrites them and no sudo log shows them. A crontab that cannot be read is
// never replaced.
import { shellQuote } from '../../lib/pure/quote';

/** The account chosen first: always there. */
export const FIRST_USER = 'root';
export type CronUser = string;

/** The variable naming the file that holds the command run now. */
export const COMMAND_FILE = 'KOVRANE_CRONCMD';

/** The secret for a run now: the entry's command as written. */
export function commandSecret(command: string): Record<string, string> {
  return { [COMMAND_FILE]: command };
}

/** The system crontabs: cron reads them, with a user field, besides the users' own. */
const SYSTEM_TABLES = '/etc/crontab /etc/cron.d/*';

/** The variable naming the file that holds the one line added or deleted. */
export const LINE_FILE = 'KOVRANE_CRONLINE';

/** The secret for an add or a delete: the line and its line feed. */
export function lineSecret(line: string): Record<string, string> {
  return { [LINE_FILE]: `${line}\n` };
}

/**
 * The accounts a crontab is offered for (root, www-data, UID 1000 and up but
 * not "nobody"), the user's crontab in Base64 (or why there is none), and each
 * system crontab as its path and its Base64 text.
 */
export function listCommand(user: CronUser): string {
  const name = shellQuote(user);
  return [
    `getent passwd | awk -F: '$3 == 0 || $1 == "www-data" || ($3 >= 1000 && $3 != 65534) {print "USER:" $1}'`,
    `for f in ${SYSTEM_TABLES}; do [ -f "$f" ] && [ -r "$f" ] && printf 'SYSTAB:%s:%s\\n' "$(base64 -w0 -- "$f")" "$f"; done`,
    `if ! id -u -- ${name} >/dev/null 2>&1; then echo NOUSER`,
    'elif d=$(mktemp -d); then',
    `  if crontab -u ${name} -l >"$d/tab" 2>"$d/err"; then echo "CRONTAB:$(base64 -w0 "$d/tab")"`,
    `  elif grep -q '^no crontab for' "$d/err"; then echo NOCRONTAB`,
    `  else sed 's/^/ERROR:/' "$d/err"; fi`,
    '  rm -rf -- "$d"',
    'fi',
  ].join('\n');
}

/**
 * Reads the crontab into a private temporary file ("$t"); an unreadable
 * crontab stops the change, a missing one counts as empty.
 */
function readInto(name: string): string[] {
  return [
    't=$(mktemp) || exit 1',
    `trap 'rm -f "$t" "$t.new"' EXIT`,
    `if ! err=$(crontab -u ${name} -l 2>&1 >"$t"); then`,
    `  case "$err" in "no crontab for"*) : >"$t" ;; *) printf '%s\\n' "$err"; exit 1 ;; esac`,
    'fi',
  ];
}

/** `grep` of the line file as one whole, fixed line. */
const HAS_LINE = `grep -qxF -f "$${LINE_FILE}"`;

/** Appends the line, installs the crontab from the file and confirms the line is there. */
export function addCommand(user: CronUser): string {
  const name = shellQuote(user);
  return [
    '(',
    ...readInto(name),
    `[ -s "$t" ] && [ -n "$(tail -c1 "$t")" ] && echo >>"$t"`,
    `cat -- "$${LINE_FILE}" >>"$t"`,
    `crontab -u ${name} "$t" 2>&1 || exit 1`,
    `crontab -u ${name} -l 2>/dev/null | ${HAS_LINE} || { echo '추가한 줄이 크론탭에 없습니다'; exit 1; }`,
    ') 2>&1',
  ].join('\n');
}

/** Removes every line equal to the line as written, installs the rest and confirms it is gone. */
export function deleteCommand(user: CronUser): string {
  const name = shellQuote(user);
  return [
    '(',
    ...readInto(name),
    `${HAS_LINE} "$t" || { echo '크론탭에 그 줄이 없습니다'; exit 1; }`,
    `grep -vxF -f "$${LINE_FILE}" "$t" >"$t.new"; [ $? -le 1 ] || exit 1`,
    `crontab -u ${name} "$t.new" 2>&1 || exit 1`,
    `if crontab -u ${name} -l 2>/dev/null | ${HAS_LINE}; then echo '줄이 아직 크론탭에 있습니다'; exit 1; fi`,
    ') 2>&1',
  ].join('\n');
}

/** The entry's command (from its file) as cron would run it: by the crontab's user, under sh. */
export function runNowCommand(user: CronUser): string {
  return `runuser -u ${shellQuote(user)} -- sh -c "$(cat -- "$${COMMAND_FILE}")" 2>&1`;
}
