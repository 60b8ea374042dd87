// The Cron page's data and actions: the chosen user's crontab (and the
// system crontabs, read only) through the page data hook; add and delete
// through the kit's change step, run-now, each pinned to the server it
// started on and told in the page's message slot.
import { useCallback, useEffect, useState } from 'react';
import { checkCronSchedule } from '../../lib/pure/validate';
import { statusOf, withStatus, withoutMarkers } from '../../lib/pure/markers';
import { errorText, run, runWithSecrets, useAction, useLater, usePageData, type NoticeKind } from '../../shell/pageContract';
import { addCommand, commandSecret, deleteCommand, FIRST_USER, lineSecret, listCommand, runNowCommand, type CronUser } from './commands';
import { parseListing, type CronEntry, type CronListing } from './parse';
import { presetExpression } from './presets';

export const OK_MESSAGE_MS = 3000;
export const FAIL_MESSAGE_MS = 5000;
export const RUN_MESSAGE_MS = 5000;
export const RELOAD_DELAY_MS = 500;

export interface CronMessage {
  ok: boolean;
  text: string;
}

interface CronData extends CronListing {
  /** The user this listing is of; null before the first load. */
  user: CronUser | null;
}

const emptyData = (): CronData => ({ user: null, present: [], state: { kind: 'entries', entries: [] }, system: [] });

export interface AddRequest {
  mode: 'simple' | 'advanced';
  preset: string;
  expression: string;
  command: string;
}

/** The line an add would write, or the reason it may not. */
export function lineToAdd(request: AddRequest): { line: string } | { error: string } {
  const schedule = request.mode === 'simple' ? presetExpression(request.preset) : request.expression.trim();
  const command = request.command.trim();
  if (/[\r\n\0]/.test(command)) return { error: '명령어에 줄바꿈이나 NUL 문자를 쓸 수 없습니다' };
  const invalid =
    schedule.split(/\s+/).length === 5 ? checkCronSchedule(schedule) : '크론 일정 형식이 올바르지 않습니다 (분 시 일 월 요일)';
  if (invalid) return { error: invalid };
  return { line: `${schedule} ${command}` };
}

export function useCron(serverId: string | null, connected: boolean) {
  const [user, setUser] = useState<CronUser>(FIRST_USER);
  const list = usePageData<CronData>(
    serverId,
    connected,
    async ({ serverId: id }) => {
      const wanted = user;
      try {
        return { user: wanted, ...parseListing(await run(id, listCommand(wanted), true)) };
      } catch (error) {
        return { user: wanted, present: [], state: { kind: 'failed', error: errorText(error) || '오류' }, system: [] };
      }
    },
    { initial: emptyData },
  );
  const { refresh, loading } = list;

  // A load that started for another user (or before the switch) is followed by one for this user.
  useEffect(() => {
    if (connected && !loading && list.data.user !== null && list.data.user !== user) refresh();
  }, [connected, loading, list.data.user, user, refresh]);

  const [message, setMessage] = useState<CronMessage | null>(null);
  const later = useLater();
  const show = useCallback(
    (ok: boolean, text: string, duration: number) => {
      const next = { ok, text };
      setMessage(next);
      later(duration, () => setMessage((shown) => (shown === next ? null : shown)));
    },
    [later],
  );

  const report = useCallback(
    (kind: NoticeKind, text: string) => show(kind !== 'error', text, kind === 'error' ? FAIL_MESSAGE_MS : OK_MESSAGE_MS),
    [show],
  );
  const actions = useAction<string>(serverId, connected, { report, reload: list.reload });
  const { start } = actions;
  const shownUser = list.data.user === user ? user : null;
  const absent = shownUser !== null && list.data.state.kind === 'absent';

  const add = useCallback(
    (request: AddRequest, onDone: () => void) => {
      if (!request.command.trim()) return;
      const checked = lineToAdd(request);
      if ('error' in checked) return show(false, `크론잡 추가 실패: ${checked.error}`, FAIL_MESSAGE_MS);
      if (absent) return show(false, `크론잡 추가 실패: ${user} 계정이 이 서버에 없습니다`, FAIL_MESSAGE_MS);
      const target = user;
      start('add', 'add', async (context) => {
        const outcome = await context.change(addCommand(target), {
          what: '크론잡 추가',
          success: `크론잡 추가 완료: ${checked.line}`,
          secrets: lineSecret(checked.line),
          reload: false,
        });
        if (!outcome.ok || !context.current()) return;
        onDone();
        later(RELOAD_DELAY_MS, context.reload);
      });
    },
    [absent, user, start, show, later],
  );

  const remove = useCallback(
    (entry: CronEntry) => {
      const target = user;
      start(`delete:${entry.raw}`, 'delete', async (context) => {
        if (!(await context.confirm(`이 크론잡을 삭제하시겠습니까?\n${entry.schedule} ${entry.command}`))) return;
        const outcome = await context.change(deleteCommand(target), {
          what: '크론잡 삭제',
          success: '크론잡 삭제 완료',
          secrets: lineSecret(entry.raw),
          reload: false,
        });
        if (outcome.ok) later(RELOAD_DELAY_MS, context.reload);
      });
    },
    [user, start, later],
  );

  const runNow = useCallback(
    (entry: CronEntry) => {
      const target = user;
      start(`run:${entry.raw}`, 'run', async ({ serverId: id, current }) => {
        try {
          const result = await runWithSecrets(id, withStatus(runNowCommand(target)), commandSecret(entry.command), true);
          const output = result?.stdout ?? '';
          if (!current()) return;
          const said = withoutMarkers(output).trim();
          const status = statusOf(output);
          if (status === 0) show(true, said ? `실행 완료: ${said.slice(0, 200)}` : '실행 완료', RUN_MESSAGE_MS);
          else
            show(
              false,
              `실행 실패: ${said.slice(0, 200) || (status === null ? '끝나지 않았습니다' : `종료 코드 ${status}`)}`,
              RUN_MESSAGE_MS,
            );
        } catch (error) {
          if (current()) show(false, `실행 실패: ${errorText(error)}`, RUN_MESSAGE_MS);
        }
      });
    },
    [user, start, show],
  );

  return {
    user,
    setUser,
    present: list.data.present,
    system: list.data.system,
    state: shownUser === null ? null : list.data.state,
    loading: loading || shownUser === null,
    refresh,
    message,
    adding: actions.runningLabel('add') !== undefined,
    running: (entry: CronEntry) => actions.runningLabel(`run:${entry.raw}`) !== undefined,
    deleting: (entry: CronEntry) => actions.runningLabel(`delete:${entry.raw}`) !== undefined,
    add,
    remove,
    runNow,
  };
}
