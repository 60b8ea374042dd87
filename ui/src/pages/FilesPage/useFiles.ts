// The Files page's data and actions. Every action takes the server once and
// sends all its commands there; every change runs as root through the kit's
// change step (marker checked, failure shown in a message box, the listing
// read again); transfers report progress and can be cancelled. What the view
// only shows or edits (path box, selection, properties card, rename bar)
// stays in the view.
import { useCallback, useMemo, useRef, useState } from 'react';
import { base64ToBytes } from '../../lib/pure/base64';
import { checkUserName } from '../../lib/pure/validate';
import {
  alert,
  errorText,
  invoke,
  isDesktopApp,
  run,
  runJob,
  saveFileDialog,
  useAction,
  usePageData,
  useStore,
  writeRootFile,
  type ActionContext,
  type NoticeKind,
} from '../../shell/pageContract';
import {
  checkFolderName,
  checkNewName,
  chmodCommand,
  chownCommand,
  copyCommand,
  deleteCommand,
  existsCommand,
  infoCommand,
  listCommand,
  mkdirCommand,
  moveCommand,
  packScript,
  partName,
  removeArchiveCommand,
  regularCommand,
  REGULAR_TAG,
  renameCommand,
  resolveCommand,
  rootReadCommand,
} from './commands';
import { decodeText, EDIT_LIMIT, encodeText, opensAsInfo, type Eol } from './fileText';
import { childPath, displayName, hasRawBytes } from './names';
import { archiveOf, existingPath, modeOf, parseListing, readRootRead, recursiveTarget, sameMode, type FileEntry } from './parse';
import {
  BASE64_LIMIT,
  cancelTransfer,
  downloadFile,
  newTransferId,
  placeUpload,
  uploadBytes,
  uploadFile,
  verify,
  watchProgress,
  type Moved,
} from './transferRunner';

export const START_DIR = '/var/www';
/** Exact bytes read as root travel as Base64 inside the 2 MiB output limit. */
const ROOT_READ_LIMIT = 1024 * 1024;

export interface ListingData {
  dir: string;
  entries: FileEntry[];
  /** Why the directory could not be read (shown instead of "빈 디렉토리"). */
  error: string | null;
  /** The directory held more than one answer carries: only the entries read are shown. */
  cut: boolean;
}

export type Viewer =
  | { kind: 'editor'; path: string; name: string; text: string; original: string; eol: Eol }
  | { kind: 'readonly'; path: string; name: string; reason: string; text: string }
  | { kind: 'info'; path: string; name: string; text: string };

/** What the properties card asks for. */
export interface PropertiesForm {
  mode: string;
  owner: string;
  group: string;
  recursive: boolean;
}

export interface Transfer {
  id: string;
  name: string;
  direction: 'up' | 'down';
  done: number;
  total: number;
  rate: number;
  /** Packing, sending, checking... */
  stage: string;
  result?: { ok: boolean; text: string };
  cancellable: boolean;
}

/** A file to upload: a local path (desktop) or the browser's bytes. */
export type UploadSource = { name: string; path: string } | { name: string; file: File };

/** The card's starting values for an entry. */
export function propertiesOf(entry: FileEntry): PropertiesForm {
  return { mode: modeOf(entry.permissions), owner: entry.owner, group: entry.group, recursive: false };
}

export function useFiles(serverId: string | null, connected: boolean) {
  const requested = useRef(START_DIR);
  const [viewer, setViewer] = useState<Viewer | null>(null);
  const [transfers, setTransfers] = useState<Transfer[]>([]);
  const loginUser = useStore((state) => state.servers.find((server) => server.id === serverId)?.username ?? '');

  const listing = usePageData<ListingData>(
    serverId,
    connected,
    async ({ serverId: id }) => {
      // A directory asked for while a listing runs joins that listing, so the
      // newest request is listed before the answer is taken.
      let dir: string;
      let result: ReturnType<typeof parseListing>;
      do {
        dir = requested.current;
        result = parseListing(await run(id, listCommand(dir)));
      } while (dir !== requested.current);
      setViewer(null);
      return result.ok
        ? { dir, entries: result.entries, error: null, cut: result.cut }
        : { dir, entries: [], error: result.error, cut: false };
    },
    { initial: () => ({ dir: START_DIR, entries: [], error: null, cut: false }) },
  );
  const { dir, entries } = listing.data;
  const byName = useMemo(() => new Map(entries.map((entry) => [entry.name, entry])), [entries]);

  // Changes and transfers are told in message boxes, as the page always did.
  const report = useCallback(
    (_kind: NoticeKind, text: string) => {
      if (serverId) alert(text, { serverId });
    },
    [serverId],
  );
  const { refresh } = listing;
  const list = useCallback(
    (target: string) => {
      requested.current = target;
      refresh();
    },
    [refresh],
  );
  const actions = useAction<string>(serverId, connected, { report, reload: listing.reload });
  const { start } = actions;

  const updateTransfer = useCallback((id: string, change: Partial<Transfer>) => {
    setTransfers((all) => all.map((t) => (t.id === id ? { ...t, ...change } : t)));
  }, []);

  // ---- viewing and editing -------------------------------------------------

  const open = (entry: FileEntry) => {
    const path = childPath(dir, entry.name);
    const name = entry.name;
    start('open', '열기', async ({ serverId: id, current }) => {
      // A device or a FIFO never ends or blocks when read: only regular files (or links to one) are read.
      const regular =
        entry.permissions.startsWith('-') ||
        (entry.permissions.startsWith('l') && !entry.isDir && (await run(id, regularCommand(path))).includes(REGULAR_TAG));
      if (opensAsInfo(name) || !regular) {
        const text = await run(id, infoCommand(path)).catch(() => null);
        if (text !== null && current()) setViewer({ kind: 'info', path, name, text });
        return;
      }
      if (hasRawBytes(path)) {
        if (current()) setViewer({ kind: 'readonly', path, name, reason: 'UTF-8이 아닌 이름의 파일은 편집할 수 없습니다', text: '' });
        return;
      }
      if (entry.size > EDIT_LIMIT) {
        if (current()) setViewer({ kind: 'readonly', path, name, reason: '파일이 너무 큽니다 (5 MB 초과) — 읽기 전용', text: '' });
        return;
      }
      const bytes = await readExact(id, path);
      if (!current()) return;
      if ('error' in bytes) {
        setViewer({ kind: 'readonly', path, name, reason: `읽기 실패: ${bytes.error}`, text: '' });
        return;
      }
      const decoded = decodeText(bytes.data);
      setViewer(
        decoded.ok
          ? { kind: 'editor', path, name, text: decoded.value.text, original: decoded.value.text, eol: decoded.value.eol }
          : { kind: 'readonly', path, name, reason: decoded.reason, text: decoded.preview },
      );
    });
  };

  const editText = (text: string) => setViewer((v) => (v?.kind === 'editor' ? { ...v, text } : v));

  const save = () => {
    if (viewer?.kind !== 'editor') return;
    const { path, text, eol } = viewer;
    start('save', '저장', async (context) => {
      const outcome = await writeRootFile(context.serverId, path, encodeText(text, eol));
      if (!outcome.ok) return context.report('error', `저장 실패: ${outcome.error}`);
      if (context.current()) setViewer((v) => (v?.kind === 'editor' && v.path === path ? { ...v, original: text } : v));
      context.report('success', '저장 완료');
    });
  };

  // ---- changes ---------------------------------------------------------------

  /** Asks before a change would replace an existing entry; true to go on. */
  const mayReplace = async (context: ActionContext<string>, destination: string, name: string, into: boolean): Promise<boolean> => {
    const existing = existingPath(await run(context.serverId, existsCommand(destination, name, into), true));
    return existing === null || context.confirm(`"${displayName(existing)}" 이(가) 이미 있습니다. 덮어쓸까요?`);
  };

  /**
   * Where a recursive change of `path` really lands, checked by the guard
   * against every account's home folder: a link to /etc never lets /etc
   * change. Null, with the operator told why, when it may not go on.
   */
  const guardedTarget = async (context: ActionContext<string>, path: string, keepLast: boolean, what: string): Promise<string | null> => {
    const target = recursiveTarget(path, await run(context.serverId, resolveCommand(path, keepLast), true));
    if ('path' in target) return target.path;
    context.report('error', `${what} 실패: ${target.refusal}`);
    return null;
  };

  const remove = async (names: readonly string[]) => {
    const targets = names.map((name) => byName.get(name)).filter((entry): entry is FileEntry => entry !== undefined);
    if (targets.length === 0) return;
    const single = targets[0];
    // rm removes a link itself, never what it points to.
    const deep = (entry: FileEntry) => entry.isDir && entry.linkTarget === undefined;
    const singleNote = deep(single)
      ? `\n${displayName(childPath(dir, single.name))} 폴더와 그 안의 모든 항목이 삭제됩니다.`
      : single.linkTarget !== undefined
        ? `\n링크만 삭제되고 대상(${displayName(single.linkTarget)})은 그대로 남습니다.`
        : '';
    const question =
      targets.length === 1
        ? `"${displayName(single.name)}" 삭제?${singleNote}`
        : `${targets.length}개 항목 삭제?${targets.some(deep) ? '\n폴더는 그 안의 모든 항목과 함께 삭제됩니다.' : ''}`;
    start('change', '삭제', async (context) => {
      const paths: string[] = [];
      for (const entry of targets) {
        const path = childPath(dir, entry.name);
        const real = deep(entry) ? await guardedTarget(context, path, true, '삭제') : path;
        if (real === null) return;
        paths.push(real);
      }
      if (!(await context.confirm(question))) return;
      for (const [index, entry] of targets.entries()) {
        if (!context.connected()) return;
        const outcome = await context.change(deleteCommand(paths[index], deep(entry)), { what: '삭제', reload: false });
        if (!outcome.ok) return;
      }
      context.reload();
    });
  };

  const newFolder = () => {
    start('change', '새 폴더', async (context) => {
      const name = await context.prompt('폴더 이름:');
      if (name === null || !checkFolderName(name)) return;
      await context.change(mkdirCommand(childPath(dir, name)), { what: '폴더 생성' });
    });
  };

  const setProperties = (entry: FileEntry, form: PropertiesForm) => {
    const path = childPath(dir, entry.name);
    const owner = form.owner.trim() || entry.owner;
    const group = form.group.trim() || entry.group;
    const modeChanged = /^[0-7]{3,4}$/.test(form.mode) && !sameMode(form.mode, modeOf(entry.permissions));
    const ownerChanged = (owner !== entry.owner || group !== entry.group) && !checkUserName(owner) && !checkUserName(group);
    const deep = form.recursive && entry.isDir;
    start('change', '속성', async (context) => {
      const what = '속성 변경';
      // chmod and chown follow a link named on their command line: the guard judges where they land.
      const target = deep && (modeChanged || ownerChanged) ? await guardedTarget(context, path, false, what) : path;
      if (target === null) return;
      if (modeChanged && !(await context.change(chmodCommand(target, form.mode, deep), { what, reload: false })).ok) return;
      if (ownerChanged && !(await context.change(chownCommand(target, owner, group, deep), { what, reload: false })).ok) return;
      context.reload();
    });
  };

  const rename = (entry: FileEntry, newName: string) => {
    const name = newName.trim();
    if (name === '') return;
    if (!checkNewName(name)) return report('error', `이름 변경 실패: 쓸 수 없는 이름입니다: ${name}`);
    const from = childPath(dir, entry.name);
    const to = childPath(dir, name);
    if (from === to) return;
    start('change', '이름 변경', async (context) => {
      if (!(await mayReplace(context, to, name, false))) return;
      await context.change(renameCommand(from, to), { what: '이름 변경' });
    });
  };

  const copyOrMove = (entry: FileEntry, kind: 'copy' | 'move') => {
    const from = childPath(dir, entry.name);
    const what = kind === 'copy' ? '복사' : '이동';
    start('change', what, async (context) => {
      const answer = await context.prompt(kind === 'copy' ? '복사할 경로:' : '이동할 경로:', kind === 'copy' ? `${from}.copy` : from);
      if (answer === null || answer.trim() === '') return;
      const to = answer.trim();
      if (to === from) return;
      if (!(await mayReplace(context, to, entry.name, true))) return;
      await context.change(kind === 'copy' ? copyCommand(from, to, entry.isDir) : moveCommand(from, to), { what });
    });
  };

  // ---- transfers -------------------------------------------------------------

  /** Runs one transfer with its row in the list: progress events, cancel, and the final line. */
  const track = async (transfer: Transfer, what: string, work: (transferId: string) => Promise<string>): Promise<boolean> => {
    setTransfers((all) => [...all, transfer]);
    const stop = watchProgress(transfer.id, (p) => updateTransfer(transfer.id, { done: p.done, total: p.total, rate: p.rate }));
    try {
      const text = await work(transfer.id);
      updateTransfer(transfer.id, { result: { ok: true, text }, cancellable: false, stage: '' });
      return true;
    } catch (error) {
      updateTransfer(transfer.id, { result: { ok: false, text: `${what} 실패: ${errorText(error)}` }, cancellable: false, stage: '' });
      return false;
    } finally {
      stop();
    }
  };

  const upload = (sources: UploadSource[]) => {
    if (sources.length === 0) return;
    const target = dir;
    const counter = (index: number) => `업로드 중 ${index + 1}/${sources.length}`;
    start('upload', counter(0), async (context) => {
      const { serverId: id } = context;
      let succeeded = 0;
      for (const [index, source] of sources.entries()) {
        if (!context.connected()) break;
        context.setLabel(counter(index));
        const remote = childPath(target, source.name);
        if (!checkNewName(source.name)) continue;
        if ('file' in source && source.file.size > BASE64_LIMIT) {
          context.report('error', `${source.name}: 50MB 초과`);
          continue;
        }
        const exists =
          (await run(id, existsCommand(remote, source.name, false))
            .then(existingPath)
            .catch(() => null)) !== null;
        if (exists && !(await context.confirm(`"${source.name}" 이(가) 이미 있습니다. 덮어쓸까요?`))) continue;
        const part = childPath(target, partName(source.name, Date.now().toString(36)));
        const transfer: Transfer = {
          id: newTransferId(),
          name: `${index + 1}/${sources.length} ${source.name}`,
          direction: 'up',
          done: 0,
          total: 'file' in source ? source.file.size : 0,
          rate: 0,
          stage: '전송 중',
          cancellable: 'path' in source,
        };
        const ok = await track(transfer, '업로드', async (transferId) => {
          let moved: Moved;
          if ('path' in source) moved = await uploadFile(id, source.path, part, transferId);
          else moved = await uploadBytes(id, new Uint8Array(await source.file.arrayBuffer()), part);
          // Every byte is sent: the core no longer knows the transfer, so a cancel would do nothing.
          updateTransfer(transferId, { stage: '검증 중', done: moved.size, total: moved.size, cancellable: false });
          await placeUpload(id, part, remote, moved);
          return `업로드 완료 · SHA-256 검증됨 (${moved.sha256.slice(0, 16)}…)`;
        });
        if (ok) succeeded += 1;
      }
      if (!context.current()) return;
      list(target);
      if (sources.length > 1) context.report('success', `${succeeded}/${sources.length}개 파일 업로드 완료`);
    });
  };

  const download = async (entry: FileEntry) => {
    const path = childPath(dir, entry.name);
    if (hasRawBytes(path)) return report('error', '다운로드 실패: UTF-8이 아닌 이름은 내려받을 수 없습니다');
    const local = await saveFileDialog(
      entry.isDir
        ? { defaultPath: `${entry.name}.tar.gz`, title: '폴더 다운로드 (압축)' }
        : { defaultPath: entry.name, title: '파일 저장 위치 선택' },
    );
    if (!local) return;
    const sourceDir = dir;
    start('download', '다운로드', async ({ serverId: id }) => {
      const transfer: Transfer = {
        id: newTransferId(),
        name: entry.isDir ? `${entry.name}.tar.gz` : entry.name,
        direction: 'down',
        done: 0,
        total: entry.size,
        rate: 0,
        stage: entry.isDir ? '압축 중' : '전송 중',
        cancellable: !entry.isDir,
      };
      await track(transfer, entry.isDir ? '폴더 다운로드' : '다운로드', async (transferId) => {
        let remote = path;
        let archive: string | null = null;
        if (entry.isDir) {
          const job = await runJob(id, packScript(sourceDir, entry.name, loginUser), { root: true });
          archive = archiveOf(job.tail);
          if (job.status !== 0 || !archive) throw new Error(job.error ?? (job.tail.slice(-5).join('\n') || '압축 실패'));
          remote = archive;
          updateTransfer(transferId, { stage: '전송 중', cancellable: true });
        }
        try {
          const moved = await downloadFile(id, remote, local, transferId);
          updateTransfer(transferId, { stage: '검증 중', done: moved.size, total: moved.size, cancellable: false });
          await verify(id, remote, moved.sha256);
          return `다운로드 완료: ${local} · SHA-256 검증됨`;
        } finally {
          if (archive) await run(id, removeArchiveCommand(archive), true).catch(() => '');
        }
      });
    });
  };

  const cancel = (transferId: string) => {
    void cancelTransfer(transferId).catch(() => undefined);
  };

  const dismissTransfer = (transferId: string) => setTransfers((all) => all.filter((t) => t.id !== transferId));

  return {
    dir,
    entries,
    listError: listing.data.error,
    listCut: listing.data.cut,
    loading: listing.loading,
    loaded: listing.loaded,
    list,
    refresh: () => list(dir),
    viewer,
    open,
    editText,
    closeViewer: () => setViewer(null),
    save,
    saving: actions.runningLabel('save') !== undefined,
    remove,
    newFolder,
    setProperties,
    rename,
    copyOrMove,
    upload,
    /** The upload button's "업로드 중 {current}/{total}" while files go up. */
    uploading: actions.runningLabel('upload'),
    download,
    downloading: actions.runningLabel('download') !== undefined,
    transfers,
    cancel,
    dismissTransfer,
    desktop: isDesktopApp(),
  };
}

/** A file's exact bytes: over SFTP as the login user, else as root through Base64. */
async function readExact(serverId: string, path: string): Promise<{ data: Uint8Array } | { error: string }> {
  try {
    return { data: base64ToBytes(await invoke<string>('sftp_download', { serverId, remotePath: path })) };
  } catch (sftpError) {
    const output = await run(serverId, rootReadCommand(path, ROOT_READ_LIMIT), true).catch((e: unknown) => `ERR ${errorText(e)}`);
    const read = readRootRead(output);
    if ('error' in read) return { error: read.error || errorText(sftpError) };
    let data: Uint8Array;
    try {
      data = base64ToBytes(read.data);
    } catch {
      return { error: '읽은 내용이 올바르지 않습니다' };
    }
    return data.length === read.size ? { data } : { error: '일부만 읽었습니다' };
  }
}
