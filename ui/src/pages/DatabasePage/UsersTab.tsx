// MySQL accounts: the create form, the edit panel with the account's grants,
// and the table. System accounts and the page's own login show why they
// cannot be dropped instead of a drop button.
import { Globe, Lock, Pencil, Plus, Trash2, X } from 'lucide-react';
import { useEffect, useId, useState } from 'react';
import { Field } from '../../components/form/Field';
import { dropRefusal } from './accountRules';
import type { DbAccount } from './parse';
import type { Host, Privileges } from './sql';
import { EMPTY_ACCOUNT, EMPTY_EDIT, type AccountForm, type EditForm, type useAccounts } from './useAccounts';

type Accounts = ReturnType<typeof useAccounts>;

const PRIVILEGE_CHOICES: readonly [Privileges, string][] = [
  ['ALL', 'ALL (전체)'],
  ['SELECT', 'SELECT (읽기)'],
  ['SELECT,INSERT,UPDATE', 'SELECT,INSERT,UPDATE'],
  ['SELECT,INSERT,UPDATE,DELETE', 'CRUD'],
];

const EDIT_PRIVILEGES: readonly [Privileges, string][] = [
  ['ALL', 'ALL'],
  ['SELECT', 'SELECT'],
  ['SELECT,INSERT,UPDATE', 'SELECT,INSERT,UPDATE'],
  ['SELECT,INSERT,UPDATE,DELETE', 'CRUD'],
];

function DbSelect({
  id,
  value,
  databases,
  onChange,
}: {
  id: string;
  value: string;
  databases: readonly string[];
  onChange(db: string): void;
}) {
  return (
    <select id={id} className="select" value={value} onChange={(event) => onChange(event.target.value)}>
      <option value="">--</option>
      {databases.map((name) => (
        <option key={name} value={name}>
          {name}
        </option>
      ))}
    </select>
  );
}

function CreateAccount({ accounts, databases, onClose }: { accounts: Accounts; databases: readonly string[]; onClose(): void }) {
  const id = useId();
  const [form, setForm] = useState<AccountForm>(EMPTY_ACCOUNT);
  const set = <K extends keyof AccountForm>(key: K, value: AccountForm[K]) => setForm((previous) => ({ ...previous, [key]: value }));
  const close = () => {
    setForm(EMPTY_ACCOUNT);
    onClose();
  };
  return (
    <section className="card db-subpanel" data-testid="db-account-form">
      <div className="db-form-row">
        <Field label="사용자명 *" htmlFor={`${id}-user`}>
          <input
            id={`${id}-user`}
            className="input"
            value={form.user}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => set('user', event.target.value)}
            data-testid="db-account-user"
          />
        </Field>
        <Field label="비밀번호 *" htmlFor={`${id}-password`}>
          <input
            id={`${id}-password`}
            className="input"
            type="password"
            value={form.password}
            autoComplete="new-password"
            onChange={(event) => set('password', event.target.value)}
            data-testid="db-account-password"
          />
        </Field>
        <Field label="호스트" htmlFor={`${id}-host`}>
          <select id={`${id}-host`} className="select" value={form.host} onChange={(event) => set('host', event.target.value as Host)}>
            <option value="localhost">localhost</option>
            <option value="%">% (전체)</option>
          </select>
        </Field>
        <Field label="권한 DB" htmlFor={`${id}-db`}>
          <DbSelect id={`${id}-db`} value={form.db} databases={databases} onChange={(db) => set('db', db)} />
        </Field>
        <Field label="권한" htmlFor={`${id}-privileges`}>
          <select
            id={`${id}-privileges`}
            className="select"
            value={form.privileges}
            onChange={(event) => set('privileges', event.target.value as Privileges)}
            data-testid="db-account-privileges"
          >
            {PRIVILEGE_CHOICES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </Field>
      </div>
      <div className="db-form-actions">
        <button
          type="button"
          className="btn btn-primary btn-sm"
          disabled={accounts.busy('create') !== undefined}
          onClick={() => accounts.create(form, close)}
          data-testid="db-account-create"
        >
          생성
        </button>
        <button type="button" className="btn btn-sm" onClick={close}>
          취소
        </button>
      </div>
    </section>
  );
}

function EditAccount({
  accounts,
  account,
  databases,
  onClose,
}: {
  accounts: Accounts;
  account: DbAccount;
  databases: readonly string[];
  onClose(): void;
}) {
  const id = useId();
  const [form, setForm] = useState<EditForm>(EMPTY_EDIT);
  const set = <K extends keyof EditForm>(key: K, value: EditForm[K]) => setForm((previous) => ({ ...previous, [key]: value }));
  const { showGrants } = accounts;
  useEffect(() => {
    void showGrants(account);
  }, [account, showGrants]);
  const grants = accounts.grants?.account === account ? accounts.grants.lines : [];
  return (
    <section className="card db-subpanel" data-testid="db-account-edit">
      <div className="db-panel-head">
        <h3 className="card-title">
          사용자 수정: {account.user}@{account.host}
        </h3>
        <span className="spacer" />
        <button type="button" className="btn btn-icon btn-ghost btn-sm" title="닫기" aria-label="닫기" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      <div className="db-form-row">
        <Field label="새 비밀번호 (변경 시)" htmlFor={`${id}-password`}>
          <input
            id={`${id}-password`}
            className="input"
            type="password"
            value={form.password}
            autoComplete="new-password"
            onChange={(event) => set('password', event.target.value)}
            data-testid="db-edit-password"
          />
        </Field>
        <Field label="권한 부여 DB" htmlFor={`${id}-db`}>
          <DbSelect id={`${id}-db`} value={form.db} databases={databases} onChange={(db) => set('db', db)} />
        </Field>
        <Field label="권한" htmlFor={`${id}-privileges`}>
          <select
            id={`${id}-privileges`}
            className="select"
            value={form.privileges}
            onChange={(event) => set('privileges', event.target.value as Privileges)}
          >
            {EDIT_PRIVILEGES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </Field>
        <button
          type="button"
          className="btn btn-primary btn-sm db-create-submit"
          disabled={accounts.busy(`account:${account.user}@${account.host}`) !== undefined}
          onClick={() => accounts.edit(account, form, onClose)}
          data-testid="db-edit-save"
        >
          {' '}
          저장
        </button>
      </div>
      <div className="db-grants" data-testid="db-grants">
        <span className="db-caption">현재 권한</span>
        {grants.map((line) => (
          <code key={line} className="mono db-grant">
            {line}
          </code>
        ))}
      </div>
    </section>
  );
}

export function UsersTab({
  accounts,
  databases,
  loginAccount,
}: {
  accounts: Accounts;
  databases: readonly string[];
  loginAccount: string;
}) {
  const [creating, setCreating] = useState(false);
  const [editing, setEditing] = useState<DbAccount | null>(null);
  const { load } = accounts;
  useEffect(() => {
    void load();
  }, [load]);
  return (
    <div className="db-users">
      <div className="db-users-head">
        <h2 className="card-title">사용자 관리</h2>
        <span className="spacer" />
        <button type="button" className="btn btn-sm btn-primary" onClick={() => setCreating(true)} data-testid="db-account-new">
          <Plus size={13} /> 사용자 생성
        </button>
      </div>
      {creating && <CreateAccount accounts={accounts} databases={databases} onClose={() => setCreating(false)} />}
      {editing && (
        <EditAccount
          key={`${editing.user}@${editing.host}`}
          accounts={accounts}
          account={editing}
          databases={databases}
          onClose={() => {
            setEditing(null);
            accounts.closeGrants();
          }}
        />
      )}
      <div className="db-users-table scroll-thin">
        <table className="table" data-testid="db-accounts">
          <thead>
            <tr>
              <th>사용자</th>
              <th>호스트</th>
              <th>유형</th>
              <th>동작</th>
            </tr>
          </thead>
          <tbody>
            {accounts.accounts.map((account) => {
              const refused = dropRefusal(account, loginAccount);
              const external = account.host === '%';
              return (
                <tr key={`${account.user}@${account.host}`} data-testid="db-account" data-account={`${account.user}@${account.host}`}>
                  <td className="mono">{account.user}</td>
                  <td>
                    <span className={`badge ${external ? 'badge-yellow' : 'badge-green'}`}>
                      {external ? <Globe size={11} /> : <Lock size={11} />} {account.host}
                    </span>
                  </td>
                  <td className="db-muted">{external ? '외부+내부' : '내부만'}</td>
                  <td className="db-account-actions">
                    <button
                      type="button"
                      className="btn btn-icon btn-ghost btn-sm"
                      title="수정"
                      aria-label={`${account.user}@${account.host} 수정`}
                      onClick={() => setEditing(account)}
                      data-testid="db-account-edit-open"
                    >
                      <Pencil size={13} />
                    </button>
                    {refused ? (
                      <span className="db-muted db-protected" title={refused} data-testid="db-account-protected">
                        <Lock size={12} />
                      </span>
                    ) : (
                      <button
                        type="button"
                        className="btn btn-icon btn-ghost btn-sm db-red"
                        title="삭제"
                        aria-label={`${account.user}@${account.host} 삭제`}
                        onClick={() => void accounts.drop(account)}
                        data-testid="db-account-drop"
                      >
                        <Trash2 size={13} />
                      </button>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
