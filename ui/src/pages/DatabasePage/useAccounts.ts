// MySQL accounts: the list, creating (an existing account is reported, never
// silently kept with its old password), dropping (never a system account or
// the page's own login), new passwords that keep a socket login, and grants.
import { useCallback, useState } from 'react';
import { confirm, useAction, useStore } from '../../shell/pageContract';
import { dropRefusal, hasSocketLogin, isLoginAccount, listedDatabase, passwordPlan, passwordRefusal } from './accountRules';
import { loginOf, mysql, report, usesPassword } from './mysqlRunner';
import { parseAccountFacts, parseAccounts, type DbAccount } from './parse';
import { ACCOUNTS_SQL, accountFactsSql, createAccountSql, dropAccountSql, grantSql, passwordSql, type Host, type Privileges } from './sql';

export interface AccountForm {
  user: string;
  password: string;
  host: Host;
  /** "" for none. */
  db: string;
  privileges: Privileges;
}

export const EMPTY_ACCOUNT: AccountForm = { user: '', password: '', host: 'localhost', db: '', privileges: 'ALL' };

export interface EditForm {
  password: string;
  db: string;
  privileges: Privileges;
}

export const EMPTY_EDIT: EditForm = { password: '', db: '', privileges: 'ALL' };

/** MySQL's error for CREATE USER of an account that exists. */
const ACCOUNT_EXISTS = 'ERROR 1396';

export function useAccounts(serverId: string, loginAccount: string, mariadb: boolean, databases: readonly string[]) {
  const [accounts, setAccounts] = useState<DbAccount[]>([]);
  const [loading, setLoading] = useState(false);
  const [grants, setGrants] = useState<{ account: DbAccount; lines: string[] } | null>(null);
  const actions = useAction<string>(serverId, true);
  const { start } = actions;

  const load = useCallback(async () => {
    setLoading(true);
    const result = await mysql(serverId, ACCOUNTS_SQL, { noColumnNames: true });
    setLoading(false);
    setAccounts(result.ok ? parseAccounts(result.rows) : []);
    if (!result.ok) report(serverId, true, `사용자 목록 실패: ${result.error}`);
  }, [serverId]);

  const create = useCallback(
    (form: AccountForm, onDone: () => void) => {
      const user = form.user.trim();
      if (!user || !form.password.trim()) return;
      const db = listedDatabase(form.db, databases);
      start('create', '생성 중...', async ({ serverId: pinned, current }) => {
        const result = await mysql(pinned, createAccountSql({ user, password: form.password, host: form.host }, db, form.privileges));
        if (!result.ok) {
          const exists = result.error.includes(ACCOUNT_EXISTS);
          return report(
            pinned,
            current(),
            `생성 실패: ${exists ? `'${user}'@'${form.host}' 이미 존재 — 비밀번호는 바뀌지 않았습니다` : result.error}`,
          );
        }
        if (!current()) return;
        onDone();
        void load();
      });
    },
    [start, load, databases],
  );

  const drop = useCallback(
    async (account: DbAccount) => {
      const refused = dropRefusal(account, loginAccount);
      if (refused) return report(serverId, true, `실패: ${refused}`);
      if (!(await confirm(`"${account.user}@${account.host}" 삭제하시겠습니까?`))) return;
      start(`account:${account.user}@${account.host}`, '삭제 중...', async ({ serverId: pinned, current }) => {
        const result = await mysql(pinned, dropAccountSql(account.user, account.host));
        if (!result.ok) return report(pinned, current(), `실패: ${result.error}`);
        if (current()) void load();
      });
    },
    [serverId, loginAccount, start, load],
  );

  const showGrants = useCallback(
    async (account: DbAccount) => {
      setGrants({ account, lines: [] });
      const result = await mysql(serverId, accountFactsSql(account.user, account.host), { noColumnNames: true });
      setGrants({ account, lines: result.ok ? parseAccountFacts(result.rows).grants : [`권한 읽기 실패: ${result.error}`] });
    },
    [serverId],
  );

  /** A new password (keeping a socket login) and a grant, as the edit panel asks. */
  const edit = useCallback(
    (account: DbAccount, form: EditForm, onDone: () => void) => {
      const db = listedDatabase(form.db, databases);
      if (!form.password && db === null) return onDone();
      if (form.password) {
        const refused = passwordRefusal(account);
        if (refused) return report(serverId, true, `변경 실패: ${refused}`);
      }
      start(`account:${account.user}@${account.host}`, '변경 중...', async ({ serverId: pinned, current }) => {
        if (form.password) {
          const facts = await mysql(pinned, accountFactsSql(account.user, account.host), { noColumnNames: true });
          if (!facts.ok) return report(pinned, current(), `변경 실패: ${facts.error}`);
          const before = parseAccountFacts(facts.rows).create;
          const plan = passwordPlan(before, mariadb);
          if ('refusal' in plan) return report(pinned, current(), `변경 실패: ${plan.refusal}`);
          const changed = await mysql(pinned, passwordSql(account.user, account.host, form.password, plan.keepSocket), {
            noColumnNames: true,
          });
          if (!changed.ok) return report(pinned, current(), `변경 실패: ${changed.error}`);
          if (hasSocketLogin(before) && !hasSocketLogin(parseAccountFacts(changed.rows).create))
            return report(pinned, current(), '변경 실패: 비밀번호는 바뀌었으나 소켓 로그인이 사라졌습니다');
          // The page logs in as this account with a password: it keeps the new one, or it would lock itself out.
          const login = await loginOf(pinned);
          if (usesPassword(login) && isLoginAccount(account, loginAccount))
            useStore.getState().updateServer(pinned, { db_password: form.password });
        }
        if (db !== null) {
          const granted = await mysql(pinned, grantSql(account.user, account.host, db, form.privileges));
          if (!granted.ok) return report(pinned, current(), `변경 실패: ${granted.error}`);
        }
        if (!current()) return;
        onDone();
        void load();
        if (grants?.account.user === account.user && grants.account.host === account.host) void showGrants(account);
      });
    },
    [serverId, start, load, mariadb, loginAccount, databases, grants, showGrants],
  );

  return {
    accounts,
    loading,
    load,
    create,
    drop,
    edit,
    grants,
    showGrants,
    closeGrants: () => setGrants(null),
    busy: actions.runningLabel,
  };
}
