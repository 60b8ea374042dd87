// The Packages page's command texts. Catalogue names are the page's own
// constants and enter unquoted; names read from the server (what a removal
// would take along) enter only as single-quoted words.
import { aptGet, taskScript } from '../../lib/pure/jobScript';
import { shellQuote } from '../../lib/pure/quote';
import { CATALOGUE, packagesOf, type CatalogueEntry } from './catalogue';

export const INSTALLED_MARK = 'KOVRANE_PKG_INSTALLED';
export const ABSENT_MARK = 'KOVRANE_PKG_ABSENT';

const STATUS_FORMAT = "'${db:Status-Abbrev} ${binary:Package}\\n'";

/** Every catalogue package once, in catalogue order. */
export function cataloguePackages(entries: readonly CatalogueEntry[] = CATALOGUE): string[] {
  const names = entries.filter((entry) => !entry.installCmd).flatMap(packagesOf);
  return [...new Set(names)];
}

/** Prefix of the scan's line for a package list apt-get update would fetch but the server does not have. */
export const MISSING_INDEX = 'missing';

/**
 * The scan, as the login user: dpkg's status of every package (held and
 * half-installed ones included), one apt-cache policy for the whole
 * catalogue (is there an install candidate?), the package lists the server
 * lacks (a fresh image, a source added since the last update), and the npm
 * programs.
 */
export function scanCommand(entries: readonly CatalogueEntry[] = CATALOGUE): string {
  return [
    'echo ::DPKG::',
    `dpkg-query -W -f=${STATUS_FORMAT} 2>/dev/null`,
    'echo ::POLICY::',
    `LC_ALL=C apt-cache policy ${cataloguePackages(entries).join(' ')} 2>/dev/null`,
    'echo ::INDEX::',
    // Every list apt-get update would write, present or not; kept compressed, a list gains an extension.
    "apt-get indextargets --no-release-info --format '$(FILENAME)' 'Created-By: Packages' 2>/dev/null |",
    `  while IFS= read -r f; do ls -d "$f"* >/dev/null 2>&1 || echo "${MISSING_INDEX} $f"; done`,
    'echo ::NPM::',
    'command -v npm >/dev/null 2>&1 && echo npm',
    'command -v pm2 >/dev/null 2>&1 && echo pm2',
    'echo ::END::',
  ].join('\n');
}

/** What apt-get would do to install the entry, without doing it (no root needed). */
export function installPreviewCommand(entry: CatalogueEntry): string {
  return `LC_ALL=C apt-get -s install ${entry.name} 2>&1`;
}

/**
 * What a removal would take along, and the Essential packages: the page
 * refuses a removal that takes one of them.
 */
export function removalPreviewCommand(entry: CatalogueEntry): string {
  return [
    'echo ::SIM::',
    `LC_ALL=C apt-get -s remove ${entry.name} 2>&1`,
    'echo ::ESSENTIAL::',
    "dpkg-query -W -f='${Package} ${Essential}\\n' 2>/dev/null | awk '$2 == \"yes\" {print $1}'",
    'echo ::END::',
  ].join('\n');
}

/**
 * The job that refreshes the package lists before an install is tried again.
 * A source that cannot be read does not fail it: the retry itself says
 * whether the package was found.
 */
export function indexUpdateScript(entry: CatalogueEntry): string {
  return taskScript(`packages:update:${entry.checkName}`, aptGet('update'));
}

/** The job that installs an entry: never removes anything (apt-get refuses instead). */
export function installScript(entry: CatalogueEntry): string {
  const body = entry.installCmd ? `${entry.installCmd} </dev/null` : aptGet(`install --no-remove ${entry.name}`);
  return taskScript(`packages:install:${entry.checkName}`, body);
}

/**
 * The job that removes an entry. The list the operator confirmed travels
 * with it: when apt-get would now remove anything else (the server changed
 * since), nothing is removed.
 */
export function removeScript(entry: CatalogueEntry, confirmed: readonly string[]): string {
  if (entry.installCmd) return taskScript(`packages:remove:${entry.checkName}`, `npm uninstall -g ${entry.name} </dev/null`);
  const expected = [...confirmed].sort().join(' ');
  const body = [
    `expected=${shellQuote(expected)}`,
    `actual=$(LC_ALL=C apt-get -s remove ${entry.name} 2>/dev/null | awk '/^Remv /{print $2}' | LC_ALL=C sort | tr '\\n' ' ' | sed 's/ $//')`,
    'if [ "$actual" != "$expected" ]; then',
    `  echo "${CHANGED_LIST}: $actual"`,
    '  exit 3',
    'fi',
    aptGet(`remove ${entry.name}`),
  ].join('\n');
  return taskScript(`packages:remove:${entry.checkName}`, body);
}

/** Printed by the removal job when the list changed after the confirmation. */
export const CHANGED_LIST = '확인 후 제거 목록이 바뀌어 제거하지 않았습니다';

/** After a job: is the entry's package there? One marker line answers. */
export function checkCommand(entry: CatalogueEntry): string {
  const present = entry.installCmd
    ? `command -v ${entry.checkName} >/dev/null 2>&1`
    : `dpkg-query -W -f='\${db:Status-Abbrev}' ${entry.checkName} 2>/dev/null | grep -q '^.i'`;
  return `if ${present}; then echo ${INSTALLED_MARK}; else echo ${ABSENT_MARK}; fi`;
}
