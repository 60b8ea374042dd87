// The page's top level for one server (the view is made anew for each): the
// client probe, the login test, the database list, and creating and dropping
// databases.
import { useCallback, useRef, useState } from 'react';
import { run, runMysql, useAction, usePageData, type ActionContext, type DbLogin } from '../../shell/pageContract';
import { loginOf, mysql, report, sameLogin } from './mysqlRunner';
import { loginError, parseDatabases, parseLogin } from './parse';
import { checkNewDatabaseName, type DbEntry } from './schema';
import { DATABASES_SQL, LOGIN_SQL, accountExistsSql, createDatabaseSql, dropDatabaseSql, type Host } from './sql';

export const PROBE_COMMAND = "mysql --version 2>/dev/null || echo 'NO'";

export interface Login {
  connected: boolean;
  error: string;
  /** CURRENT_USER() of the login: the page never drops it. */
  account: string;
  mariadb: boolean;
}

export interface Overview {
  running: boolean;
  version: string;
  login: Login;
  databases: DbEntry[];
}

const initial = (): Overview => ({
  running: false,
  version: '',
  login: { connected: false, error: '', account: '', mariadb: true },
  databases: [],
});

export interface CreateForm {
  name: string;
  user: string;
  password: string;
  host: Host;
}

export const EMPTY_CREATE: CreateForm = { name: '', user: '', password: '', host: 'localhost' };

async function testLogin(serverId: string, with_: DbLogin): Promise<Login> {
  try {
    const result = await runMysql(serverId, with_, LOGIN_SQL, { noColumnNames: true });
    const facts = result.ok ? parseLogin(result.rows) : null;
    if (facts) return { connected: true, error: '', account: facts.account, mariadb: facts.mariadb };
    return { connected: false, error: loginError(result.error), account: '', mariadb: true };
  } catch (error) {
    return { connected: false, error: `연결 실패: ${error instanceof Error ? error.message : String(error)}`, account: '', mariadb: true };
  }
}

export function useDatabases(serverId: string, onDropped: (name: string) => void) {
  // The settings panel opens by itself when the login fails and closes by itself when it works again;
  // opened by the operator, it closes only after their own test or by their hand.
  const [panel, setPanel] = useState<'closed' | 'auto' | 'operator'>('closed');
  const testAsked = useRef(false);
  const overview = usePageData<Overview>(
    serverId,
    true,
    async ({ serverId: id, current, update }) => {
      const probe = await run(id, PROBE_COMMAND).catch(() => 'NO');
      // "연결 테스트" pressed while a load runs joins it: a login changed meanwhile is tested before the load ends.
      let tested: DbLogin;
      let login: Login;
      do {
        tested = await loginOf(id);
        login = await testLogin(id, tested);
      } while (!sameLogin(tested, await loginOf(id)) && current());
      if (!current()) return;
      update((previous) => ({ ...previous, running: !probe.includes('NO'), version: probe.split('\n')[0]?.trim() ?? '', login }));
      const asked = testAsked.current;
      testAsked.current = false;
      setPanel((previous) =>
        login.connected ? (previous === 'auto' || asked ? 'closed' : previous) : previous === 'closed' ? 'auto' : previous,
      );
      if (!login.connected) return;
      const list = await mysql(id, DATABASES_SQL, { noColumnNames: true });
      // A failed list leaves the one shown.
      if (list.ok) update((previous) => ({ ...previous, databases: parseDatabases(list.rows) }));
    },
    { initial },
  );
  const actions = useAction<string>(serverId, true);
  const { start } = actions;
  const { refresh } = overview;

  const create = useCallback(
    (form: CreateForm, onDone: () => void): boolean => {
      const name = form.name.trim();
      const nameError = checkNewDatabaseName(name);
      if (nameError) {
        report(serverId, true, nameError);
        return false;
      }
      const user = form.user.trim();
      const owner = user && form.password.trim() ? { user, password: form.password, host: form.host } : null;
      return start('create', '생성 중...', async ({ serverId: id, current }: ActionContext<string>) => {
        if (owner) {
          // CREATE USER IF NOT EXISTS would keep an existing account's password without a word.
          const exists = await mysql(id, accountExistsSql(owner.user, owner.host), { noColumnNames: true });
          if (!exists.ok) return report(id, current(), `생성 실패: ${exists.error}`);
          if (exists.rows[0]?.[0] !== '0')
            return report(id, current(), `생성 실패: 사용자 '${owner.user}'@'${owner.host}' 이미 존재 — 비밀번호는 바뀌지 않았습니다`);
        }
        const result = await mysql(id, createDatabaseSql(name, owner));
        if (!result.ok) {
          report(id, current(), `생성 실패: ${result.error}`);
          if (current()) refresh();
          return;
        }
        if (!current()) return;
        onDone();
        refresh();
      });
    },
    [serverId, start, refresh],
  );

  const drop = useCallback(
    (name: string) => {
      const typed = window.prompt(`"${name}" 삭제하시겠습니까? 되돌릴 수 없습니다.\n확인하려면 데이터베이스 이름을 입력하세요.`);
      if (typed === null) return;
      if (typed !== name) return report(serverId, true, '삭제 실패: 입력한 이름이 데이터베이스 이름과 다릅니다');
      start(`drop:${name}`, '삭제 중...', async ({ serverId: id, current }) => {
        const result = await mysql(id, dropDatabaseSql(name));
        if (!result.ok) return report(id, current(), `삭제 실패: ${result.error}`);
        if (!current()) return;
        onDropped(name);
        refresh();
      });
    },
    [serverId, start, refresh, onDropped],
  );

  const test = useCallback(() => {
    testAsked.current = true;
    refresh();
  }, [refresh]);

  return {
    ...overview,
    panelOpen: panel !== 'closed',
    openPanel: () => setPanel('operator'),
    closePanel: () => setPanel('closed'),
    test,
    create,
    drop,
    busy: actions.runningLabel,
  };
}
