// Dumps and restores as detached jobs with their progress, the dump files
// of a database, and their way to and from this machine: downloads and
// uploads streamed by the core and checked against the server's SHA-256.
import { useCallback, useEffect, useState } from 'react';
import {
  BASE64_LIMIT,
  checkRemoteSha,
  confirm,
  downloadFile,
  errorText,
  findJobs,
  followJob,
  newTransferId,
  run,
  runJob,
  saveFileDialog,
  taskScript,
  uploadBytes,
  uploadFile,
  useAction,
  useStore,
  watchProgress,
  type ActionContext,
  type JobResult,
  type JobState,
} from '../../shell/pageContract';
import {
  DUMP_TASK,
  RESTORE_TASK,
  UPLOAD_DIR_COMMAND,
  dumpFileOf,
  dumpPath,
  dumpProgress,
  dumpScript,
  dumpStamp,
  jobComplaints,
  jobFiles,
  listDumpsCommand,
  parseDumpFiles,
  removeDumpCommand,
  restoreProgress,
  restoreScript,
  taskDatabase,
  taskName,
  uploadDirOf,
  type DumpFile,
} from './dumps';
import { loginOf, report, usesPassword } from './mysqlRunner';

/** What the operator sees of one dump, restore or transfer. */
export interface Work {
  key: string;
  title: string;
  /** Exit status once ended; null while running. */
  status: number | null;
  tail: string[];
  /** "3/12 테이블", "40% (12 MB / 30 MB)". */
  progress: string;
  error?: string;
}

/** A file to restore from: a local path (desktop), the browser's bytes, or a dump file on the server. */
export type RestoreSource = { name: string; path: string } | { name: string; file: File } | { name: string; dump: DumpFile };

function percent(done: number, total: number, format: (n: number) => string): string {
  return total > 0 ? `${Math.floor((done / total) * 100)}% (${format(done)} / ${format(total)})` : '';
}

export function useDumps(serverId: string, formatBytes: (n: number) => string) {
  const [works, setWorks] = useState<Work[]>([]);
  const [files, setFiles] = useState<{ database: string; list: DumpFile[] } | null>(null);
  const actions = useAction<string>(serverId, true);
  const { start } = actions;

  const show = useCallback((work: Work) => {
    setWorks((all) =>
      all.some((entry) => entry.key === work.key) ? all.map((entry) => (entry.key === work.key ? work : entry)) : [...all, work],
    );
  }, []);
  const dismiss = useCallback((key: string) => setWorks((all) => all.filter((entry) => entry.key !== key)), []);

  const loadFiles = useCallback(
    async (database: string) => {
      const output = await run(serverId, listDumpsCommand(database)).catch(() => '');
      setFiles({ database, list: parseDumpFiles(output, database) });
    },
    [serverId],
  );

  /** Follows a dump job to its end, with its progress, then says where the file is. */
  const followDump = useCallback(
    async (
      context: ActionContext<string>,
      database: string,
      key: string,
      follow: (onProgress: (state: JobState) => void) => Promise<JobResult>,
    ) => {
      const title = `백업: ${database}`;
      const result = await follow((state) => context.current() && show({ key, title, ...state, progress: dumpProgress(state.tail) }));
      const file = result.status === 0 ? dumpFileOf(result.tail) : null;
      const progress = [dumpProgress(result.tail), file ?? ''].filter(Boolean).join(' · ');
      if (context.current()) show({ key, title, status: result.status, tail: result.tail, progress, error: result.error });
      if (result.error) return report(context.serverId, context.current(), `백업 실패: ${result.error}`);
      if (!file)
        return report(context.serverId, context.current(), `백업 실패: ${jobComplaints(result.tail) || `종료 코드 ${result.status}`}`);
      report(context.serverId, context.current(), `백업: ${file}`);
      if (context.current()) void loadFiles(database);
    },
    [show, loadFiles],
  );

  const followRestore = useCallback(
    async (
      context: ActionContext<string>,
      database: string,
      key: string,
      follow: (onProgress: (state: JobState) => void) => Promise<JobResult>,
    ) => {
      const title = `복원: ${database}`;
      const progressOf = (tail: readonly string[], ended: boolean) => {
        const read = restoreProgress(tail);
        return read ? percent(ended ? read.total : read.done, read.total, formatBytes) : '';
      };
      const result = await follow((state) => context.current() && show({ key, title, ...state, progress: progressOf(state.tail, false) }));
      const progress = progressOf(result.tail, result.status === 0);
      if (context.current()) show({ key, title, status: result.status, tail: result.tail, progress, error: result.error });
      if (result.error) return report(context.serverId, context.current(), `복원 실패: ${result.error}`);
      if (result.status !== 0)
        return report(context.serverId, context.current(), `복원 실패: ${jobComplaints(result.tail) || `종료 코드 ${result.status}`}`);
      report(context.serverId, context.current(), `복원 완료: ${database}`);
    },
    [show, formatBytes],
  );

  const dump = useCallback(
    (database: string, tables: number) => {
      start(`dump:${database}`, '백업 중...', async (context) => {
        const id = context.serverId;
        const login = await loginOf(id);
        const owner = useStore.getState().servers.find((server) => server.id === id)?.username ?? 'root';
        const script = taskScript(
          taskName(DUMP_TASK, database),
          dumpScript({ database, path: dumpPath(database, dumpStamp(new Date())), owner, tables, withPassword: usesPassword(login) }),
        );
        const key = newTransferId();
        try {
          await followDump(context, database, key, (onProgress) =>
            runJob(id, script, { root: true, files: jobFiles(login), keepPolling: context.connected, onProgress }),
          );
        } catch (error) {
          report(id, context.current(), `실패: ${errorText(error)}`);
        }
      });
    },
    [start, followDump],
  );

  /** Runs one transfer with its progress line; answers the moved bytes' SHA-256 and size. */
  const track = useCallback(
    async (
      key: string,
      title: string,
      context: ActionContext<string>,
      work: (transferId: string) => Promise<{ sha256: string; size: number }>,
    ) => {
      const transferId = newTransferId();
      const stop = watchProgress(
        transferId,
        (p) => context.current() && show({ key, title, status: null, tail: [], progress: percent(p.done, p.total, formatBytes) }),
      );
      show({ key, title, status: null, tail: [], progress: '' });
      try {
        return await work(transferId);
      } finally {
        stop();
      }
    },
    [show, formatBytes],
  );

  const download = useCallback(
    async (file: DumpFile) => {
      const local = await saveFileDialog({ defaultPath: file.name, title: '백업 파일 저장' });
      if (!local) return;
      start(`download:${file.path}`, '다운로드 중...', async (context) => {
        const key = newTransferId();
        const title = `다운로드: ${file.name}`;
        try {
          const moved = await track(key, title, context, (transferId) => downloadFile(context.serverId, file.path, local, transferId));
          await checkRemoteSha(context.serverId, file.path, moved.sha256);
          if (context.current()) show({ key, title, status: 0, tail: [], progress: `${local} · SHA-256 검증됨` });
        } catch (error) {
          if (context.current()) show({ key, title, status: 1, tail: [], progress: '', error: errorText(error) });
          report(context.serverId, context.current(), `다운로드 실패: ${errorText(error)}`);
        }
      });
    },
    [start, track, show],
  );

  const restore = useCallback(
    async (database: string, source: RestoreSource) => {
      if ('file' in source && source.file.size > BASE64_LIMIT) return report(serverId, true, `복원 실패: ${source.name}: 50MB 초과`);
      if (!(await confirm(`"${database}"에 ${source.name}을(를) 복원하시겠습니까? 파일에 든 테이블이 같은 이름의 테이블을 덮어씁니다.`)))
        return;
      start(`restore:${database}`, '복원 중...', async (context) => {
        const id = context.serverId;
        const key = newTransferId();
        try {
          let file: string;
          let uploadDir: string | null = null;
          if ('dump' in source) {
            file = source.dump.path;
          } else {
            uploadDir = uploadDirOf(await run(id, UPLOAD_DIR_COMMAND));
            if (!uploadDir) throw new Error('업로드할 임시 폴더를 만들지 못했습니다');
            const target = `${uploadDir}/restore.sql`;
            const moved = await track(key, `업로드: ${source.name}`, context, async (transferId) =>
              'path' in source
                ? uploadFile(id, source.path, target, transferId)
                : uploadBytes(id, new Uint8Array(await source.file.arrayBuffer()), target),
            );
            await checkRemoteSha(id, target, moved.sha256);
            file = target;
          }
          const login = await loginOf(id);
          const script = taskScript(
            taskName(RESTORE_TASK, database),
            restoreScript({ database, file, uploadDir, withPassword: usesPassword(login) }),
          );
          await followRestore(context, database, key, (onProgress) =>
            runJob(id, script, { root: true, files: jobFiles(login), keepPolling: context.connected, onProgress }),
          );
        } catch (error) {
          if (context.current()) show({ key, title: `복원: ${database}`, status: 1, tail: [], progress: '', error: errorText(error) });
          report(id, context.current(), `복원 실패: ${errorText(error)}`);
        }
      });
    },
    [serverId, start, track, followRestore, show],
  );

  const removeFile = useCallback(
    async (file: DumpFile) => {
      if (!(await confirm(`"${file.name}" 백업 파일을 삭제하시겠습니까?`))) return;
      start(`remove:${file.path}`, '삭제 중...', async ({ serverId: id, current }) => {
        const output = await run(id, `${removeDumpCommand(file)} && echo KOVRANE_OK`).catch((error: unknown) => errorText(error));
        if (!output.includes('KOVRANE_OK')) return report(id, current(), `삭제 실패: ${output.trim()}`);
        if (current() && files) void loadFiles(files.database);
      });
    },
    [start, files, loadFiles],
  );

  // Dumps and restores still running on the server (the page was left, the connection came back): followed again.
  useEffect(() => {
    let live = true;
    void findJobs(serverId, 'db-', true)
      .then((found) => {
        for (const job of found) {
          const task = taskDatabase(job.task);
          if (!live || !task) continue;
          const follow = task.kind === DUMP_TASK ? followDump : followRestore;
          start(`job:${job.dir}`, '작업 확인 중...', (context) =>
            follow(context, task.database, job.dir, (onProgress) =>
              followJob({ serverId: context.serverId, dir: job.dir, root: true }, { keepPolling: context.connected, onProgress }),
            ),
          );
        }
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [serverId, start, followDump, followRestore]);

  return { works, dismiss, files, loadFiles, dump, download, restore, removeFile, busy: actions.runningLabel };
}
