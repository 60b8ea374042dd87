// The System page's state: the sectioned read (with the public address and
// the hosts file read after it), every change through the action hook pinned
// to its server and judged by its marker, and the package work of the updates
// card as detached jobs, picked up again when the page finds one running.
import { useCallback, useEffect, useState } from 'react';
import {
  findJobs,
  followJob,
  run,
  runJob,
  useAction,
  useLater,
  usePageData,
  useStore,
  writeRootFile,
  type FoundJob,
  type JobResult,
  type JobState,
  type NoticeKind,
} from '../../shell/pageContract';
import { checkHostName } from '../../lib/pure/validate';
import {
  AUTO_OFF_COMMAND,
  AUTO_ON_TASK,
  BACKUP_DIR,
  HOSTS_READ_COMMAND,
  MANAGED_WARNING,
  OVERVIEW_COMMAND,
  UPDATE_TASK,
  UPGRADE_TASK,
  autoOnScript,
  dnsCommand,
  hostnameCommand,
  ntpCommand,
  powerCommand,
  publicIpCommand,
  swapCreateCommand,
  swapSwitchCommand,
  timezoneCommand,
  updateScript,
  upgradeScript,
} from './commands';
import { hasLocalhostLine, parseDnsInput, parseHostsRead, parseOverview, parsePublicIp, type HostsRead, type Overview } from './parse';
import { addressEchoService } from './publicAddress';

export interface SystemData {
  overview: Overview | null;
  publicIp: string;
  hosts: HostsRead | null;
  found: readonly FoundJob[];
}

const initial = (): SystemData => ({ overview: null, publicIp: '(별도 조회)', hosts: null, found: [] });

export const MESSAGE_MS = 3000;
/** A failure keeps its text longer: it carries the server's complaint. */
export const FAILURE_MESSAGE_MS = 10000;

export type UpdateTask = typeof UPDATE_TASK | typeof UPGRADE_TASK | typeof AUTO_ON_TASK;

export interface UpdateJob extends JobState {
  task: UpdateTask;
  error?: string;
}

interface JobTexts {
  success: string;
  failure: string;
}

const JOB_TEXTS: Record<UpdateTask, JobTexts> = {
  [UPDATE_TASK]: { success: '업데이트 목록을 갱신했습니다.', failure: '업데이트 확인 실패' },
  [UPGRADE_TASK]: { success: '시스템 업그레이드가 완료되었습니다.', failure: '업그레이드 실패' },
  [AUTO_ON_TASK]: { success: '자동 업데이트가 활성화되었습니다.', failure: '자동 업데이트 설정 실패' },
};

/** The last line a job printed, or ''. */
function lastWords(tail: readonly string[]): string {
  return (
    [...tail]
      .reverse()
      .find((line) => line.trim() !== '')
      ?.trim() ?? ''
  );
}

/** How a finished job reads in the header: its exit status decides, a job not followed to its end is no success. */
export function jobMessage(task: UpdateTask, result: JobResult): { ok: boolean; text: string } {
  const texts = JOB_TEXTS[task];
  if (result.status === 0) return { ok: true, text: texts.success };
  if (result.status === null) return { ok: false, text: `${texts.failure}: ${result.error ?? '작업이 끝나지 않았습니다'}` };
  const said = lastWords(result.tail);
  return { ok: false, text: `${texts.failure}: 종료 코드 ${result.status}${said ? ` — ${said}` : ''}` };
}

async function loadSystem(
  serverId: string,
  update: (change: (previous: SystemData) => SystemData) => void,
  service: string | null,
): Promise<void> {
  const overview = parseOverview(await run(serverId, OVERVIEW_COMMAND));
  if (!overview) throw new Error('시스템 정보를 읽지 못했습니다');
  update((previous) => ({ ...previous, overview }));
  // The slower reads follow without holding up the cards.
  void (service ? run(serverId, publicIpCommand(service)).then(parsePublicIp) : Promise.resolve('N/A'))
    .catch(() => 'N/A')
    .then((publicIp) => update((previous) => ({ ...previous, publicIp })));
  void run(serverId, HOSTS_READ_COMMAND)
    .then(parseHostsRead)
    .catch((): HostsRead => ({ ok: false, reason: '/etc/hosts를 읽지 못했습니다' }))
    .then((hosts) => update((previous) => ({ ...previous, hosts })));
  void findJobs(serverId, 'system:', true)
    .catch(() => [])
    .then((found) => update((previous) => ({ ...previous, found })));
}

export function useSystem(serverId: string | null, connected: boolean) {
  const service = addressEchoService(useStore((state) => state.settings));
  const data = usePageData<SystemData>(serverId, connected, ({ serverId: id, update }) => loadSystem(id, update, service), { initial });
  const [message, setMessage] = useState<{ text: string; ok: boolean } | null>(null);
  const [job, setJob] = useState<UpdateJob | null>(null);
  // The last update check failed: the upgradable count is then no answer.
  const [updateCheckFailed, setUpdateCheckFailed] = useState(false);
  const later = useLater();

  const say = useCallback(
    (text: string, ok = true) => {
      const next = { text, ok };
      setMessage(next);
      // Only this message goes: a newer one keeps its own time.
      later(ok ? MESSAGE_MS : FAILURE_MESSAGE_MS, () => setMessage((shown) => (shown === next ? null : shown)));
    },
    [later],
  );

  const report = useCallback((kind: NoticeKind, text: string) => say(text, kind !== 'error'), [say]);
  const actions = useAction<string>(serverId, connected, { report, reload: data.reload });
  const { refresh, reload } = data;
  const { start } = actions;

  /** One change under `key`; the header says how it ended, success reloads (unless told not to) and calls `after`. */
  const change = useCallback(
    (
      key: string,
      command: string,
      what: string,
      success: string | ((output: string) => string),
      options: { reload?: boolean; after?: () => void } = {},
    ) =>
      start(
        key,
        key,
        async (context) => {
          const outcome = await context.change(command, { what, success, reload: options.reload });
          if (outcome.ok && context.current()) options.after?.();
        },
        { what },
      ),
    [start],
  );

  const follow = useCallback(
    (
      task: UpdateTask,
      begin: (id: string, live: () => boolean, onProgress: (state: JobState) => void) => Promise<JobResult>,
      startText?: string,
    ) =>
      start(task, task, async ({ serverId: id, connected: live, current }) => {
        if (startText) say(startText);
        setJob({ task, status: null, tail: [] });
        const result = await begin(id, live, (state) => {
          if (current()) setJob({ task, ...state });
        });
        if (!current()) return;
        setJob({ task, status: result.status, tail: result.tail, error: result.error });
        const outcome = jobMessage(task, result);
        if (task === UPDATE_TASK) setUpdateCheckFailed(!outcome.ok);
        say(outcome.text, outcome.ok);
        reload();
      }),
    [start, say, reload],
  );

  const runTask = useCallback(
    (task: UpdateTask, script: string, startText?: string) =>
      follow(task, (id, live, onProgress) => runJob(id, script, { root: true, keepPolling: live, onProgress }), startText),
    [follow],
  );

  // A job of this page found running (or finished unread) on the server: follow it.
  const found = data.data.found;
  useEffect(() => {
    for (const entry of found) {
      const task = entry.task as UpdateTask;
      if (!(task in JOB_TEXTS)) continue;
      follow(task, (id, live, onProgress) => followJob({ serverId: id, dir: entry.dir, root: true }, { keepPolling: live, onProgress }));
    }
  }, [found, follow]);

  return {
    overview: data.data.overview,
    publicIp: data.data.publicIp,
    hosts: data.data.hosts,
    loading: data.loading,
    message,
    job,
    updateCheckFailed,
    running: (key: string) => actions.runningLabel(key) !== undefined,
    refresh,

    setHostname(name: string, done: () => void): void {
      const trimmed = name.trim();
      if (!trimmed) return;
      const invalid = checkHostName(trimmed);
      if (invalid) {
        say(`호스트명 변경 실패: ${invalid}`, false);
        return;
      }
      change('hostname', hostnameCommand(trimmed), '호스트명 변경', '호스트명이 변경되었습니다.', { after: done });
    },
    setTimezone(zone: string): void {
      change('timezone', timezoneCommand(zone), '시간대 변경', '시간대가 변경되었습니다.');
    },
    setNtp(on: boolean): void {
      change('ntp', ntpCommand(on), 'NTP 설정', on ? 'NTP 동기화가 활성화되었습니다.' : 'NTP 동기화가 비활성화되었습니다.');
    },
    /** `done` (the field back to the server's value) only once the change is in: a refused input stays to be mended. */
    setDns(text: string, done: () => void): void {
      const { servers, invalid } = parseDnsInput(text);
      if (servers.length === 0) return;
      if (invalid.length > 0) {
        say(`유효하지 않은 IP: ${invalid.join(', ')}`, false);
        return;
      }
      change(
        'dns',
        dnsCommand(servers),
        'DNS 변경',
        (output) =>
          output.includes(MANAGED_WARNING)
            ? 'DNS 설정이 적용되었습니다. (관리되는 파일 — 재부팅 시 되돌아갈 수 있음)'
            : 'DNS 설정이 적용되었습니다.',
        { after: done },
      );
    },
    saveHosts(text: string, done: () => void): void {
      if (!serverId) return;
      if (text.trim() === '') {
        say('hosts 저장 실패: 빈 내용은 저장하지 않습니다', false);
        return;
      }
      const content = text.endsWith('\n') ? text : `${text}\n`;
      start(
        'hosts',
        'hosts',
        async (context) => {
          if (
            !hasLocalhostLine(content) &&
            !(await context.confirm('localhost 줄이 없습니다. 로컬 서비스와 sudo가 이름을 찾지 못할 수 있습니다. 그래도 저장할까요?'))
          )
            return;
          const outcome = await writeRootFile(context.serverId, '/etc/hosts', content, { backupDir: BACKUP_DIR });
          if (!outcome.ok) return context.report('error', `hosts 저장 실패: ${outcome.error}`);
          context.report('success', '/etc/hosts가 저장되었습니다.');
          if (context.current()) done();
          context.reload();
        },
        { what: 'hosts 저장' },
      );
    },
    createSwap(sizeText: string): void {
      const size = Number(sizeText.trim());
      if (!/^\d+$/.test(sizeText.trim()) || size < 1 || size > 64) {
        say('1~64GB 사이 값을 입력하세요.', false);
        return;
      }
      // A job: swapoff of a busy swap file can stay silent past the plain run's limit.
      const script = swapCreateCommand(size);
      start(
        'swap',
        'swap',
        async (context) => {
          say('스왑 생성 중...');
          const result = await runJob(context.serverId, script, { root: true, keepPolling: context.connected });
          if (result.status === 0) context.report('success', `${size}GB 스왑이 생성되었습니다.`);
          else context.report('error', `스왑 생성 실패: ${result.error ?? (lastWords(result.tail) || `종료 코드 ${result.status}`)}`);
          context.reload();
        },
        { what: '스왑 생성' },
      );
    },
    setSwap(on: boolean): void {
      change('swap', swapSwitchCommand(on), '스왑 전환', on ? '스왑이 활성화되었습니다.' : '스왑이 비활성화되었습니다.');
    },
    reboot(): void {
      change('power', powerCommand('reboot'), '재부팅', '서버가 재부팅됩니다.', { reload: false });
    },
    shutdown(): void {
      change('power', powerCommand('poweroff'), '종료', '서버가 종료됩니다.', { reload: false });
    },
    updateLists(): void {
      runTask(UPDATE_TASK, updateScript(), '업데이트 확인 중...');
    },
    upgrade(): void {
      runTask(UPGRADE_TASK, upgradeScript(), '시스템 업그레이드 진행 중...');
    },
    setAutoUpdate(on: boolean): void {
      if (on) runTask(AUTO_ON_TASK, autoOnScript());
      else change('auto', AUTO_OFF_COMMAND, '자동 업데이트 설정', '자동 업데이트가 비활성화되었습니다.');
    },
  };
}
