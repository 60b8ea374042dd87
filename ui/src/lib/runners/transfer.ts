// Files moved between this machine and a server with progress and a cancel:
// the desktop program streams a local file by its path through the core; a
// browser has only the bytes, which go as Base64 (with its size limit). Every
// transfer answers the SHA-256 of the bytes it moved, for a comparison with
// the server's own.
import { invoke, listen } from '../../bridge/transport';
import { bytesToBase64, sha256Hex } from '../pure/base64';
import { shellQuote } from '../pure/quote';
import { run } from './run';

/** The largest file a browser sends as Base64 in one call. */
export const BASE64_LIMIT = 50 * 1024 * 1024;

export interface Progress {
  transferId: string;
  done: number;
  total: number;
  /** Bytes per second over the last interval. */
  rate: number;
}

export interface Moved {
  sha256: string;
  size: number;
}

let counter = 0;
export function newTransferId(): string {
  counter += 1;
  return `t${Date.now().toString(36)}${counter}`;
}

/** Calls `onProgress` with the progress events of one transfer until the returned function is called. */
export function watchProgress(transferId: string, onProgress: (progress: Progress) => void): () => void {
  return listen<Progress>('transfer_progress', (payload) => {
    if (payload?.transferId === transferId) onProgress(payload);
  });
}

export function cancelTransfer(transferId: string): Promise<unknown> {
  return invoke('transfer_cancel', { transferId });
}

/** Streams a local file into `remotePath` (the core writes exactly that name and removes it on failure). */
export function uploadFile(serverId: string, localPath: string, remotePath: string, transferId: string): Promise<Moved> {
  return invoke<Moved>('sftp_upload_file', { serverId, localPath, remotePath, transferId });
}

/** Streams a remote file into `localPath`; the local file appears only when complete. */
export function downloadFile(serverId: string, remotePath: string, localPath: string, transferId: string): Promise<Moved> {
  return invoke<Moved>('sftp_download_file', { serverId, remotePath, localPath, transferId });
}

/** Sends bytes the browser holds into `remotePath`; answers their SHA-256. */
export async function uploadBytes(serverId: string, bytes: Uint8Array, remotePath: string): Promise<Moved> {
  await invoke('sftp_upload', { serverId, remotePath, dataB64: bytesToBase64(bytes) });
  return { sha256: await sha256Hex(bytes), size: bytes.length };
}

/** Rejects unless the server's SHA-256 of `path` (read as the login user) is `sha256`. */
export async function checkRemoteSha(serverId: string, path: string, sha256: string): Promise<void> {
  const output = await run(serverId, `h=$(sha256sum -- ${shellQuote(path)} 2>&1) || { echo "$h"; exit 1; }; echo "KOVRANE_SHA=\${h%% *}"`);
  const remote = /^KOVRANE_SHA=([0-9a-f]{64})$/m.exec(output)?.[1];
  if (!remote) throw new Error(output.trim() || 'sha256sum 실패');
  if (remote !== sha256) throw new Error(`체크섬 불일치 (로컬 ${sha256.slice(0, 12)}…, 서버 ${remote.slice(0, 12)}…)`);
}
