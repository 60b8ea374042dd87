// The Files page's transfers: the kit's uploads and downloads, a checksum
// compared with the server's sha256sum of any path, and the verified upload
// put in its target's place.
import { errorText, run, runMarked, type Moved } from '../../shell/pageContract';
import { placeUploadCommand, removeCommand, sha256Command } from './commands';
import { shaOf } from './parse';

export {
  BASE64_LIMIT,
  cancelTransfer,
  downloadFile,
  newTransferId,
  uploadBytes,
  uploadFile,
  watchProgress,
  type Moved,
  type Progress,
} from '../../shell/pageContract';

/** The server's SHA-256 of a file, read as the login user, or as root when `root`. */
export async function remoteSha(serverId: string, path: string, root = false): Promise<string> {
  const output = await run(serverId, sha256Command(path), root);
  const sha = shaOf(output);
  if (!sha) throw new Error(output.trim() || 'sha256sum 실패');
  return sha;
}

/** "검증됨" when the server's checksum equals the local one, an error otherwise. */
export async function verify(serverId: string, path: string, local: string): Promise<void> {
  const remote = await remoteSha(serverId, path);
  if (remote !== local) throw new Error(`체크섬 불일치 (로컬 ${local.slice(0, 12)}…, 서버 ${remote.slice(0, 12)}…)`);
}

/**
 * Verifies an uploaded part and puts it over the target; a part that does
 * not match, or cannot be placed, is removed and the target stays.
 */
export async function placeUpload(serverId: string, part: string, target: string, moved: Moved): Promise<void> {
  try {
    await verify(serverId, part, moved.sha256);
    const placed = await runMarked(serverId, placeUploadCommand(part, target));
    if (!placed.ok) throw new Error(placed.error);
  } catch (error) {
    await run(serverId, removeCommand(part)).catch(() => '');
    throw new Error(errorText(error));
  }
}

/** "12.3 MB/s" style rate. */
export function formatRate(bytesPerSecond: number, formatBytes: (n: number) => string): string {
  return `${formatBytes(Math.max(0, Math.round(bytesPerSecond)))}/s`;
}
