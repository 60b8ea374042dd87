// The Users page's data and changes. The list loads through the page data
// hook; every change is pinned to the server it started on, keyed by the
// account (one change per account at a time), checked on the server
// afterwards, and shown busy for at least 600 ms.
import { useCallback, useMemo, useState } from 'react';
import { checkPasswordCharacters, checkUserName } from '../../lib/pure/validate';
import { prompt, run, runMarked, useAction, usePageData, type ActionContext } from '../../shell/pageContract';
import {
  GROUPS_COMMAND,
  HOME_KEPT,
  LOAD_COMMAND,
  LOCK_STATE_COMMAND,
  PASSWORD_COMMAND,
  addGroupCommand,
  chpasswdSecret,
  createCommand,
  deleteCommand,
  existsCommand,
  lockCommand,
  lockStateCommand,
  shellCommand,
  sudoGrantCommand,
  sudoRevokeCommand,
} from './commands';
import {
  buildAccounts,
  daysSinceEpoch,
  existsFrom,
  lastTagged,
  lockedFrom,
  parseGroups,
  parseLockLoad,
  parsePlainLoad,
  parseWho,
  type Account,
} from './parse';
import { NAME_MESSAGE, offeredShells, refusal, type ShellChoice } from './rules';

export const MIN_BUSY_MS = 600;

export interface UsersData {
  accounts: Account[];
  loggedIn: Set<string>;
  /** The login user as the server answers `whoami`. */
  whoami: string;
  /** Members of sudo and wheel. */
  sudoers: Set<string>;
  shells: ShellChoice[];
}

const emptyData = (): UsersData => ({ accounts: [], loggedIn: new Set(), whoami: '', sudoers: new Set(), shells: [] });

export interface CreateForm {
  username: string;
  password: string;
  sudo: boolean;
  shell: string;
}

export const EMPTY_FORM: CreateForm = { username: '', password: '', sudo: false, shell: '/bin/bash' };

type Edit = Partial<Account> | 'removed';

interface Outcome {
  ok: boolean;
  text: string;
  edit?: Edit;
  reload?: boolean;
  after?: () => void;
}

const sleep = (ms: number) => new Promise((resolve) => window.setTimeout(resolve, ms));

export function useUsers(serverId: string | null, connected: boolean, loginUser: string) {
  const list = usePageData<UsersData>(
    serverId,
    connected,
    async ({ serverId: id }) => {
      const [plainOutput, lockOutput] = await Promise.all([run(id, LOAD_COMMAND), run(id, LOCK_STATE_COMMAND, true).catch(() => '')]);
      const plain = parsePlainLoad(plainOutput);
      if (!plain.complete) throw new Error('계정 목록을 읽지 못했습니다');
      const lock = parseLockLoad(lockOutput);
      const { sudoers } = parseGroups(plain.group);
      return {
        accounts: buildAccounts({
          ...plain,
          passwdS: lock?.passwdS ?? null,
          expiries: lock?.expiries ?? '',
          sudoRules: lock?.sudoRules ?? null,
          today: daysSinceEpoch(Date.now()),
        }),
        loggedIn: parseWho(plain.who),
        whoami: plain.whoami,
        sudoers,
        shells: offeredShells(plain.shells),
      };
    },
    { initial: emptyData },
  );

  // Row changes after a change, until the next load replaces the list.
  const [edits, setEdits] = useState({ base: list.data, map: new Map<string, Edit>() });
  if (edits.base !== list.data) setEdits({ base: list.data, map: new Map() });
  const accounts = useMemo(
    () =>
      list.data.accounts.flatMap((account) => {
        const edit = edits.map.get(account.username);
        if (edit === 'removed') return [];
        return [edit ? { ...account, ...edit } : account];
      }),
    [list.data.accounts, edits.map],
  );

  const actions = useAction<string>(serverId, connected, { reload: list.reload });
  const { start, report } = actions;
  const { refresh } = list;
  const base = list.data;

  /**
   * Runs one change of an account: busy text, commands and check in `task`,
   * then at least 600 ms, then the row and the notice. `what` names it in a
   * failure the task did not foresee.
   */
  const change = useCallback(
    (user: string, busyText: string, what: string, task: (context: ActionContext<string>) => Promise<Outcome>) =>
      start(
        user,
        busyText,
        async (context) => {
          const begun = Date.now();
          const outcome = await task(context);
          const left = MIN_BUSY_MS - (Date.now() - begun);
          if (left > 0) await sleep(left);
          if (!context.current()) return;
          const { edit } = outcome;
          if (edit) {
            setEdits((previous) => {
              if (previous.base !== base) return previous;
              const map = new Map(previous.map);
              const earlier = map.get(user);
              map.set(user, edit === 'removed' || earlier === 'removed' ? 'removed' : { ...earlier, ...edit });
              return { base: previous.base, map };
            });
          }
          context.report(outcome.ok ? 'success' : 'error', outcome.text);
          outcome.after?.();
          if (outcome.reload) context.reload();
        },
        { what },
      ),
    [start, base],
  );

  // Sudo members as the rows show them now (a grant or revoke since the load counts), plus unlisted members.
  const sudoers = useMemo(() => {
    const members = new Set(base.sudoers);
    for (const account of accounts) {
      if (account.username === 'root') continue;
      if (account.hasSudo) members.add(account.username);
      else members.delete(account.username);
    }
    return members;
  }, [accounts, base.sudoers]);
  const facts = useMemo(() => ({ loginUser, whoami: base.whoami, sudoers }), [loginUser, base.whoami, sudoers]);

  const create = useCallback(
    (form: CreateForm, onDone: () => void) => {
      const user = form.username.trim();
      if (!user || !form.password) return;
      if (checkUserName(user)) return report('error', NAME_MESSAGE);
      if (!base.shells.some((choice) => choice.path === form.shell)) return report('error', '유효하지 않은 쉘');
      const passwordError = checkPasswordCharacters(form.password);
      if (passwordError) return report('error', `${user} 생성 실패: ${passwordError}`);
      change(user, '계정 생성중...', `${user} 생성`, async ({ serverId: id }) => {
        const outcome = await runMarked(id, createCommand(user, form.shell, form.sudo), {
          root: true,
          secrets: chpasswdSecret(user, form.password),
        });
        if (!outcome.ok) return { ok: false, text: `${user} 생성 실패: ${outcome.error}` };
        const exists = existsFrom(await run(id, existsCommand(user)));
        if (!exists) return { ok: false, text: `${user} 생성 실패` };
        return { ok: true, text: `${user} 계정 생성 완료`, reload: true, after: onDone };
      });
    },
    [base.shells, change, report],
  );

  const remove = useCallback(
    (account: Account) => {
      const user = account.username;
      const refused = refusal(account, facts);
      if (refused) return report('error', `${user} 삭제 실패: ${refused}`);
      change(user, '삭제중...', `${user} 삭제`, async ({ serverId: id }) => {
        const outcome = await runMarked(id, deleteCommand(user), { root: true });
        const stillThere = existsFrom(await run(id, existsCommand(user)));
        if (stillThere)
          return { ok: false, text: outcome.ok ? `${user} 삭제 실패: 계정이 아직 존재합니다` : `${user} 삭제 실패: ${outcome.error}` };
        const kept = lastTagged(outcome.output, HOME_KEPT);
        const note = kept ? ` (홈 디렉토리 ${kept} 는 다른 계정과 겹치거나 /home 밖이라 남겨 두었습니다)` : '';
        return { ok: true, text: `${user} 계정 삭제 완료${note}`, edit: 'removed' };
      });
    },
    [change, report, facts],
  );

  const toggleSudo = useCallback(
    (account: Account) => {
      const user = account.username;
      const revoke = account.hasSudo;
      if (revoke) {
        const refused = refusal(account, facts);
        if (refused) return report('error', `${user} sudo 변경 실패: ${refused}`);
      }
      change(user, revoke ? 'sudo 해제중...' : 'sudo 부여중...', `${user} sudo 변경`, async ({ serverId: id }) => {
        const outcome = await runMarked(id, revoke ? sudoRevokeCommand(user) : sudoGrantCommand(user), { root: true });
        const hasSudo = parseGroups(await run(id, GROUPS_COMMAND)).sudoers.has(user);
        if (!outcome.ok || hasSudo === revoke)
          return { ok: false, text: `${user} sudo 변경 실패: ${outcome.error || '그룹이 바뀌지 않았습니다'}`, edit: { hasSudo } };
        return { ok: true, text: `${user} sudo ${hasSudo ? '부여' : '해제'} 완료`, edit: { hasSudo } };
      });
    },
    [change, report, facts],
  );

  const toggleLock = useCallback(
    (account: Account) => {
      const user = account.username;
      const lock = !account.locked;
      if (lock) {
        const refused = refusal(account, facts);
        if (refused) return report('error', `${user} 잠금 변경 실패: ${refused}`);
      }
      change(user, lock ? '잠금중...' : '잠금해제중...', `${user} 잠금 변경`, async ({ serverId: id }) => {
        const outcome = await runMarked(id, lockCommand(user, lock), { root: true });
        const locked = lockedFrom(await run(id, lockStateCommand(user), true), user, daysSinceEpoch(Date.now()));
        if (!outcome.ok || locked !== lock)
          return { ok: false, text: `${user} 잠금 변경 실패: ${outcome.error || '상태가 바뀌지 않았습니다'}`, edit: { locked } };
        return { ok: true, text: `${user} ${locked ? '잠금' : '잠금해제'} 완료`, edit: { locked } };
      });
    },
    [change, report, facts],
  );

  const setPassword = useCallback(
    (account: Account, password: string) => {
      const user = account.username;
      if (!password) return;
      const passwordError = checkPasswordCharacters(password);
      if (passwordError) return report('error', `비밀번호 변경 실패: ${passwordError}`);
      change(user, '비밀번호 변경중...', '비밀번호 변경', async ({ serverId: id }) => {
        const outcome = await runMarked(id, PASSWORD_COMMAND, { root: true, secrets: chpasswdSecret(user, password) });
        if (!outcome.ok) return { ok: false, text: `비밀번호 변경 실패: ${outcome.error}` };
        const own = user === loginUser || user === base.whoami;
        return { ok: true, text: `${user} 비밀번호 변경 완료${own ? ' (서버 설정에 저장된 비밀번호도 바꾸세요)' : ''}` };
      });
    },
    [change, report, loginUser, base.whoami],
  );

  const setShell = useCallback(
    (account: Account, shell: string, onDone: () => void) => {
      const user = account.username;
      const choice = base.shells.find((entry) => entry.path === shell);
      if (!choice) return report('error', '유효하지 않은 쉘');
      const refused = refusal(account, facts);
      if (refused) return report('error', `쉘 변경 실패: ${refused}`);
      change(user, '쉘 변경중...', '쉘 변경', async ({ serverId: id }) => {
        const outcome = await runMarked(id, shellCommand(user, shell), { root: true });
        const now = lastTagged(outcome.output, 'SHELL');
        if (!outcome.ok || now !== shell) return { ok: false, text: `쉘 변경 실패: ${outcome.error || now || ''}` };
        return { ok: true, text: `${user} 쉘 → ${choice.name}`, edit: { shell }, after: onDone };
      });
    },
    [change, report, facts, base.shells],
  );

  /** Asks for the group (bound to this server), then adds the account to it. */
  const addGroup = useCallback(
    async (account: Account) => {
      const user = account.username;
      const answer = serverId ? await prompt(`${user}에 추가할 그룹명:`, { serverId }) : null;
      const group = answer?.trim() ?? '';
      if (!group) return;
      const invalid = checkUserName(group);
      if (invalid) return report('error', `그룹 추가 실패: ${invalid}`);
      change(user, `${group} 그룹 추가중...`, '그룹 추가', async ({ serverId: id }) => {
        const outcome = await runMarked(id, addGroupCommand(user, group), { root: true });
        const groups = (lastTagged(outcome.output, 'GROUPS') ?? '').split(/\s+/);
        if (!outcome.ok || !groups.includes(group))
          return { ok: false, text: `그룹 추가 실패: ${outcome.error || `${group} 그룹에 들어가지 않았습니다`}` };
        const hasSudo = groups.includes('sudo') || groups.includes('wheel');
        return { ok: true, text: `${user} → ${group} 그룹 추가 완료`, edit: { hasSudo } };
      });
    },
    [serverId, change, report],
  );

  return {
    accounts,
    loggedIn: base.loggedIn,
    shells: base.shells,
    loading: list.loading,
    loaded: list.loaded,
    refresh,
    busy: actions.runningLabels,
    busyText: actions.runningLabel,
    create,
    remove,
    toggleSudo,
    toggleLock,
    setPassword,
    setShell,
    addGroup,
  };
}
