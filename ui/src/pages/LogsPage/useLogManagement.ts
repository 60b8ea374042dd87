// The management tab's data (sizes, journal, logrotate) and its housekeeping.
// Every action is asked first in the confirmation bar; while one runs, the
// busy bar shows it and the other buttons wait.
import { useCallback, useState } from 'react';
import { run, runMarked, useAction, usePageData } from '../../shell/pageContract';
import { checkDestructivePath } from '../../lib/pure/guards';
import type { Notices } from '../../components/useNotices';
import { LOGROTATE_COMMAND, deleteArchivesCommand, emptyCommand, probeCommand, vacuumCommand, type VacuumOption } from './commands';
import { parseProbe, sizeText, type LogFileRow, type LogOverview } from './parse';

const EMPTY: LogOverview = { rows: [], total: '-', journal: null, logrotate: [] };

export interface HousekeepingAction {
  confirmText: string;
  busyText: string;
  successText: string;
  failurePrefix: string;
  command: string;
  /** The files the command empties or removes archives beside: each passes the path guard first. */
  paths: readonly string[];
}

export function emptyAction(row: LogFileRow): HousekeepingAction {
  return {
    confirmText: `${row.label} 내용을 비웁니다 (파일은 유지, 로깅 계속 작동)`,
    busyText: `${row.label} 비우는중...`,
    successText: `${row.label} 비우기 완료`,
    failurePrefix: `${row.label} 비우기 실패: `,
    command: emptyCommand(row.path),
    paths: [row.path],
  };
}

export function archivesAction(row: LogFileRow): HousekeepingAction {
  return {
    confirmText: `${row.label} 아카이브 ${row.archiveCount}개(${sizeText(row.archiveSize)})를 삭제합니다`,
    busyText: `${row.label} 아카이브 삭제중...`,
    successText: `${row.label} 아카이브 삭제 완료`,
    failurePrefix: '아카이브 삭제 실패: ',
    command: deleteArchivesCommand([row.path]),
    paths: [row.path],
  };
}

export function allArchivesAction(rows: readonly LogFileRow[]): HousekeepingAction {
  return {
    confirmText: '모든 로그 파일의 아카이브(.gz, .1, .2 등)를 삭제합니다. 현재 로그는 유지됩니다.',
    busyText: '전체 아카이브 삭제중...',
    successText: '전체 아카이브 삭제 완료',
    failurePrefix: '전체 아카이브 삭제 실패: ',
    command: deleteArchivesCommand(rows.map((row) => row.path)),
    paths: rows.map((row) => row.path),
  };
}

export function vacuumAction(option: VacuumOption): HousekeepingAction {
  return {
    confirmText: option.description,
    busyText: `Journal ${option.button} 정리중...`,
    successText: `Journal ${option.button} 정리 완료`,
    failurePrefix: 'Journal 정리 실패: ',
    command: vacuumCommand(option),
    paths: [],
  };
}

export const LOGROTATE_ACTION: HousekeepingAction = {
  confirmText: 'logrotate를 강제 실행합니다. 모든 로그가 회전됩니다.',
  busyText: 'logrotate 실행중...',
  successText: 'logrotate 강제 실행 완료',
  failurePrefix: 'logrotate 실패: ',
  command: LOGROTATE_COMMAND,
  paths: [],
};

/** The first path that is not a plain absolute file path, with the reason; null when all are. */
function pathRefusal(paths: readonly string[]): string | null {
  for (const path of paths) {
    const refusal = checkDestructivePath(path);
    if (refusal) return refusal;
  }
  return null;
}

export function useLogManagement(serverId: string | null, connected: boolean, login: string, notices: Notices) {
  const data = usePageData<LogOverview>(
    serverId,
    connected,
    async ({ serverId: id }) => parseProbe(await run(id, probeCommand(login), true)),
    {
      initial: () => EMPTY,
    },
  );
  const actions = useAction<string>(serverId, connected);
  const [pending, setPending] = useState<HousekeepingAction | null>(null);
  const { push } = notices;
  const { refresh } = data;
  const { start } = actions;

  const confirmPending = useCallback(() => {
    const action = pending;
    if (!action) return;
    const refusal = pathRefusal(action.paths);
    setPending(null);
    if (refusal) {
      push('error', `${action.failurePrefix}${refusal}`);
      return;
    }
    start('housekeeping', action.busyText, async ({ serverId: id, current }) => {
      const outcome = await runMarked(id, action.command, { root: true });
      if (!current()) return;
      if (outcome.ok) {
        push('success', action.successText);
        refresh();
      } else {
        push('error', `${action.failurePrefix}${outcome.error}`);
      }
    });
  }, [pending, push, refresh, start]);

  return {
    ...data,
    pending,
    ask: setPending,
    cancel: () => setPending(null),
    confirmPending,
    busyText: actions.runningLabel('housekeeping'),
  };
}
