// Readers of the Packages page's command output. Pure; never throw.
import { lines, nonEmptyLines, sections, tokens } from '../../lib/pure/parse';
import { CATALOGUE, packagesOf, type CatalogueEntry } from './catalogue';
import { ABSENT_MARK, INSTALLED_MARK, MISSING_INDEX } from './commands';

/** What dpkg says of one package. */
export interface PackageStatus {
  /** Unpacked and configured (or only waiting for triggers): usable. */
  installed: boolean;
  /** Marked "hold": upgrades and removals leave it alone. */
  held: boolean;
  /** Left half-way by an interrupted dpkg run (half-installed, unpacked, half-configured, or needing a reinstall). */
  broken: boolean;
  /** The three letters dpkg shows, such as "ii" or "iF". */
  abbrev: string;
}

export interface ScanResult {
  /** dpkg's status by package name (architecture qualifier removed); packages with no files left are absent. */
  packages: Map<string, PackageStatus>;
  /** Install candidate by package name; null when apt knows the package but has no candidate. Unknown names are absent. */
  candidates: Map<string, string | null>;
  /** Programs found on the path ("npm", "pm2"). */
  programs: Set<string>;
  /**
   * Some package list apt-get update would fetch is absent, so a name apt
   * does not know may still be installable after an update.
   */
  indexIncomplete: boolean;
}

const bare = (name: string) => name.replace(/:.*$/, '');

/** One line of `dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n'`. */
export function parseStatusLine(line: string): [string, PackageStatus] | null {
  const parts = tokens(line);
  if (parts.length !== 2 || !/^[uihrp][ncHUFWti][ R]?$/.test(parts[0])) return null;
  const [want, state, error = ' '] = parts[0];
  if (state === 'n' || state === 'c') return null;
  const status: PackageStatus = {
    installed: (state === 'i' || state === 'W' || state === 't') && error !== 'R',
    held: want === 'h',
    broken: state === 'H' || state === 'U' || state === 'F' || error === 'R',
    abbrev: parts[0],
  };
  return [bare(parts[1]), status];
}

/** `apt-cache policy` of many names: each known name with its candidate (null for "(none)"). */
export function parsePolicy(text: string): Map<string, string | null> {
  const candidates = new Map<string, string | null>();
  let current: string | null = null;
  for (const line of lines(text)) {
    const head = /^(\S+):$/.exec(line);
    if (head) {
      current = bare(head[1]);
      if (!candidates.has(current)) candidates.set(current, null);
      continue;
    }
    const candidate = /^\s+Candidate:\s*(\S+)/.exec(line);
    if (candidate && current !== null) candidates.set(current, candidate[1] === '(none)' ? null : candidate[1]);
  }
  return candidates;
}

/** The scan's output, or null when it lacks its closing marker (the run was cut). */
export function parseScan(text: string): ScanResult | null {
  const parts = sections(text, 'colons');
  if (!parts.has('END') || !parts.has('DPKG')) return null;
  const packages = new Map<string, PackageStatus>();
  for (const line of lines(parts.get('DPKG'))) {
    const parsed = parseStatusLine(line);
    if (parsed) packages.set(parsed[0], parsed[1]);
  }
  return {
    packages,
    candidates: parsePolicy(parts.get('POLICY') ?? ''),
    programs: new Set(nonEmptyLines(parts.get('NPM'))),
    indexIncomplete: nonEmptyLines(parts.get('INDEX')).some((line) => line.startsWith(`${MISSING_INDEX} `)),
  };
}

export type EntryState = 'installed' | 'held' | 'broken' | 'absent' | 'unavailable';

/** How an entry stands on the server after a scan. */
export function entryState(entry: CatalogueEntry, scan: ScanResult): EntryState {
  if (entry.installCmd) {
    if (scan.programs.has(entry.checkName)) return 'installed';
    return scan.programs.has('npm') ? 'absent' : 'unavailable';
  }
  const status = scan.packages.get(entry.checkName);
  if (status?.broken) return 'broken';
  if (status?.installed) return status.held ? 'held' : 'installed';
  // A name apt has never heard of counts as installable only while lists are missing: the install updates them first.
  const installable = packagesOf(entry).every(
    (name) => Boolean(scan.candidates.get(name)) || (scan.indexIncomplete && !scan.candidates.has(name)),
  );
  return installable ? 'absent' : 'unavailable';
}

/** The number of catalogue entries that count as installed (shared check names count once per entry). */
export function installedCount(states: ReadonlyMap<string, EntryState>, entries: readonly CatalogueEntry[] = CATALOGUE): number {
  return entries.filter((entry) => isInstalled(states.get(entry.checkName))).length;
}

export function isInstalled(state: EntryState | undefined): boolean {
  return state === 'installed' || state === 'held';
}

/** Packages apt-get's simulation would remove ("Remv name [version]" lines), in its order. */
export function simulatedRemovals(text: string): string[] {
  return lines(text)
    .map((line) => /^Remv (\S+)/.exec(line.trim())?.[1])
    .filter((name): name is string => name !== undefined)
    .map(bare);
}

/** apt-get's error lines ("E: ..."), for a simulation that could not be done. */
export function aptErrors(text: string): string[] {
  return lines(text)
    .map((line) => line.trim())
    .filter((line) => line.startsWith('E: '));
}

/**
 * apt-get failed for want of fresh package lists: a name it cannot locate, or
 * an archive gone from the mirror since the lists were read (apt then
 * advises an update itself).
 */
export function staleIndex(text: string): boolean {
  return aptErrors(text).some((line) => line.startsWith('E: Unable to locate package ') || line.includes('maybe run apt-get update'));
}

/** apt's warnings and errors ("W: ...", "E: "), for showing why an index update did not help. */
export function aptComplaints(text: string): string[] {
  return lines(text)
    .map((line) => line.trim())
    .filter((line) => /^[WE]: /.test(line));
}

/** Packages that must never go: losing them locks the operator out or breaks the system. */
export const PROTECTED_PACKAGES = ['openssh-server', 'sudo', 'apt'];

export interface RemovalPreview {
  /** Every package the removal would take, in apt's order. */
  removals: string[];
  /** Of those, the ones that must not go; the removal is refused when any is here. */
  refused: string[];
  /** apt-get could not plan the removal; its complaint. */
  error: string | null;
}

export function parseRemovalPreview(text: string): RemovalPreview {
  const parts = sections(text, 'colons');
  const simulation = parts.get('SIM') ?? '';
  if (!parts.has('END')) return { removals: [], refused: [], error: '제거 목록을 확인하지 못했습니다' };
  const errors = aptErrors(simulation);
  const removals = simulatedRemovals(simulation);
  const essential = new Set(nonEmptyLines(parts.get('ESSENTIAL')).map(bare));
  const refused = removals.filter((name) => PROTECTED_PACKAGES.includes(name) || essential.has(name));
  return { removals, refused, error: errors.length ? errors.join('\n') : null };
}

/** The post-job check: true when the package is there, null when the answer carries no marker. */
export function checkAnswer(text: string): boolean | null {
  const marks = nonEmptyLines(text);
  if (marks.includes(INSTALLED_MARK)) return true;
  if (marks.includes(ABSENT_MARK)) return false;
  return null;
}
