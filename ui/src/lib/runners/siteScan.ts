// The site scan on a server: the enabled files of both web servers, then the
// files they include from the servers' own folders (a few rounds, for
// includes inside included files), read into sites.
import { scanCommand, includeCommand, mergeIncludes, parseScan, scanMarker } from '../pure/sites/scan';
import { pendingIncludes } from '../pure/sites/siteConfig';
import { buildScan, type SiteScan } from '../pure/sites/siteList';
import { run } from './run';

const INCLUDE_ROUNDS = 4;

/** Rejects with the core's text when a call fails, and when the scan's output was cut off. */
export async function scanSites(serverId: string): Promise<SiteScan> {
  const marker = scanMarker();
  const scan = parseScan(await run(serverId, scanCommand(marker)), marker);
  if (!scan.complete) throw new Error('사이트 설정을 끝까지 읽지 못했습니다 (출력이 잘렸습니다)');
  const includes = new Map<string, { path: string; text: string }[]>();
  for (let round = 0; round < INCLUDE_ROUNDS; round++) {
    const pending = pendingIncludes(scan.files, includes);
    if (pending.length === 0) break;
    const answer = parseScan(await run(serverId, includeCommand(pending, marker)), marker);
    mergeIncludes(includes, answer.includes);
    // A pattern the answer left out (cut off) is not asked again and again.
    for (const pattern of pending) if (!includes.has(pattern)) includes.set(pattern, []);
  }
  return buildScan(scan.files, includes);
}
