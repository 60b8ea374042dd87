// Uploads and downloads with progress, cancel and a checksum compared with
// the server's sha256sum. The desktop program streams files by their local
// path through the core; a browser has only the bytes, which go as Base64
// (with its size limit).
import { errorText, invoke, listen, run, runMarked } from '../../shell/pageContract';
import { placeUploadCommand, removeCommand, sha256Command } from './commands';
import { shaOf } from './parse';
import { bytesToBase64 } from '../../lib/pure/base64';
import { sha256Hex } from './fileText';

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
