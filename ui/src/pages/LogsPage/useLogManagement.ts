// The management tab's data (sizes, journal, logrotate) and its housekeeping.
// Every action is asked first in the confirmation bar; while one runs, the
// busy bar shows it and the other buttons wait.
import { useCallback, useState } from 'react';
import { run, useAction, usePageData } from '../../shell/pageContract';
import { checkDestructivePath } from '../../lib/pure/guards';
import { LOGROTATE_COMMAND, deleteArchivesCommand, emptyCommand, probeCommand, vacuumCommand, type VacuumOption } from './commands';
import { parseProbe, sizeText, type LogFileRow, type LogOverview } from './parse';

const EMPTY: LogOverview = { rows: [], total: '-', journal: null, logrotate: [] };

export interface HousekeepingAction {
  confirmText: string;
  busyText: string;
  successText: string;
  /** Names the action in a failure: "{what} 실패: " and the command's words. */
  what: string;
  command: string;
  /** The files the command empties or removes archives beside: each passes the path guard first. */
  paths: readonly string[];
}

export function emptyAction(row: LogFileRow): HousekeepingAction {
  return {
    confirmText: `${row.label} 내용을 비웁니다 (파일은 유지, 로깅 계속 작동)`,
    busyText: `${row.label} 비우는중...`,
    successText: `${row.label} 비우기 완료`,
    what: `${row.label} 비우기`,
    command: emptyCommand(row.path),
    paths: [row.path],
  };
}

export function archivesAction(row: LogFileRow): HousekeepingAction {
  return {
    confirmText: `${row.label} 아카이브 ${row.archiveCount}개(${sizeText(row.archiveSize)})를 삭제합니다`,
    busyText: `${row.label} 아카이브 삭제중...`,
    successText: `${row.label} 아카이브 삭제 완료`,
    what: '아카이브 삭제',
    command: deleteArchivesCommand([row.path]),
    paths: [row.path],
  };
}

export function allArchivesAction(rows: readonly LogFileRow[]): HousekeepingAction {
  return {
    confirmText: '모든 로그 파일의 아카이브(.gz, .1, .2 등)를 삭제합니다. 현재 로그는 유지됩니다.',
    busyText: '전체 아카이브 삭제중...',
    successText: '전체 아카이브 삭제 완료',
    what: '전체 아카이브 삭제',
    command: deleteArchivesCommand(rows.map((row) => row.path)),
    paths: rows.map((row) => row.path),
  };
}

export function vacuumAction(option: VacuumOption): HousekeepingAction {
  return {
    confirmText: option.description,
    busyText: `Journal ${option.button} 정리중...`,
    successText: `Journal ${option.button} 정리 완료`,
    what: 'Journal 정리',
    command: vacuumCommand(option),
    paths: [],
  };
}

export const LOGROTATE_ACTION: HousekeepingAction = {
  confirmText: 'logrotate를 강제 실행합니다. 모든 로그가 회전됩니다.',
  busyText: 'logrotate 실행중...',
  successText: 'logrotate 강제 실행 완료',
  what: 'logrotate',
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

export function useLogManagement(serverId: string | null, connected: boolean, login: string) {
  const data = usePageData<LogOverview>(
    serverId,
    connected,
    async ({ serverId: id }) => parseProbe(await run(id, probeCommand(login), true)),
    {
      initial: () => EMPTY,
    },
  );
  const actions = useAction<string>(serverId, connected, { reload: data.reload });
  const [pending, setPending] = useState<HousekeepingAction | null>(null);
  const { start, report } = actions;

  const confirmPending = useCallback(() => {
    const action = pending;
    if (!action) return;
    const refusal = pathRefusal(action.paths);
    setPending(null);
    if (refusal) {
      report('error', `${action.what} 실패: ${refusal}`);
      return;
    }
    start(
      'housekeeping',
      action.busyText,
      async (context) => {
        await context.change(action.command, { what: action.what, success: action.successText });
      },
      { what: action.what },
    );
  }, [pending, report, start]);

  return {
    ...data,
    pending,
    ask: setPending,
    cancel: () => setPending(null),
    confirmPending,
    busyText: actions.runningLabel('housekeeping'),
  };
}
