// Reads the output of the detail command: cuts it at its "::NAME::" markers
// and turns each section into the records the panels and cards show.
import { parseLeadingInt } from '../../lib/pure/format';
import { nonEmptyLines, sections } from '../../lib/pure/parse';
import type { Container, DetailData, LoggedInUser, ServiceState, WebTotals } from './types';
import { parseWebLog } from './webLog';

/** The text after "::NAME::" up to the next marker (or the end), trimmed; "" when the marker is missing. */
export function extractSection(output: string, name: string): string {
  return sections(output, 'colons').get(name) ?? '';
}

/**
 * Lines of `who`: NAME LINE TIME [(HOST)]. TIME is one word pair in an
 * ISO-dated locale ("2024-05-01 10:00") but three words in the C locale
 * ("May  1 10:00"), so the host is taken as the parenthesised last word
 * rather than by position; a line without one is a local login.
 */
export function parseWho(section: string): LoggedInUser[] {
  return nonEmptyLines(section).map((line) => {
    const pieces = line.trim().split(/\s+/);
    const last = pieces.length >= 5 ? pieces[pieces.length - 1] : '';
    const hasHost = last.startsWith('(');
    const ip = hasHost ? last.replace(/[()]/g, '') : 'local';
    const since = pieces.slice(2, hasHost ? -1 : undefined).join(' ');
    return { user: pieces[0] ?? '', ip: ip || 'local', since };
  });
}

/** Swap in MiB as "total used". */
export function parseSwap(section: string): { used: number; total: number } {
  const pieces = section.split(/\s+/);
  return { total: parseLeadingInt(pieces[0]), used: parseLeadingInt(pieces[1]) };
}

/** Containers, or null when Docker is missing or runs nothing (the panel is then hidden). */
export function parseDocker(section: string): Container[] | null {
  if (section === '' || section === 'NO_DOCKER') return null;
  return nonEmptyLines(section).map((line) => {
    const [name = '', status = '', image = ''] = line.split('\t');
    return { name, status, image };
  });
}

/** Services that are shown even when they are not running. */
const ALWAYS_SHOWN = new Set(['nginx', 'apache2', 'mysql', 'mariadb', 'sshd']);

/** "name<TAB>state" per line; inactive services are left out unless they are among the always-shown ones. */
export function parseServices(section: string): ServiceState[] {
  return nonEmptyLines(section)
    .map((line) => {
      const [name = '', state = ''] = line.split('\t');
      return { name: name.trim(), active: state.trim() === 'active' };
    })
    .filter((service) => (service.name !== '' && service.active) || ALWAYS_SHOWN.has(service.name));
}

/** "total unique errors" of the access log. */
export function parseWebStat(section: string): WebTotals {
  const pieces = section.split(/\s+/);
  return {
    total: parseLeadingInt(pieces[0]),
    unique: parseLeadingInt(pieces[1]),
    errors: parseLeadingInt(pieces[2]),
  };
}

/** The whole detail output. */
export function parseDetail(output: string): DetailData {
  const containers = parseDocker(extractSection(output, 'DOCKER'));
  return {
    users: parseWho(extractSection(output, 'WHO')),
    connections: parseLeadingInt(extractSection(output, 'CONN')),
    swap: parseSwap(extractSection(output, 'SWAP')),
    processTotal: parseLeadingInt(extractSection(output, 'PROCS')),
    sshFailures: parseLeadingInt(extractSection(output, 'SSHFAIL')),
    docker: containers !== null,
    containers: containers ?? [],
    services: parseServices(extractSection(output, 'SVC')),
    webRequests: parseWebLog(extractSection(output, 'WEBLOG')),
    webTotals: parseWebStat(extractSection(output, 'WEBSTAT')),
  };
}
