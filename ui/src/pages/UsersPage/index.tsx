// Accounts of the active server: root and UID 1000 and up, with create,
// delete, password, lock, sudo, shell and group changes.
import { LoaderCircle, Plus, Users } from 'lucide-react';
import { useState } from 'react';
import { FilterBar } from '../../components/FilterBar';
import { NotConnected, RefreshButton, useActiveServer } from '../../shell/pageContract';
import { AccountRow } from './AccountRow';
import { CreateForm } from './CreateForm';
import type { Account } from './parse';
import { PasswordDialog } from './PasswordDialog';
import './UsersPage.css';
import { EMPTY_FORM, useUsers } from './useUsers';

const COLUMNS = ['유저', 'UID', '그룹', '홈 디렉토리', '쉘', '마지막 접속', '상태', 'sudo', '동작'];

export default function UsersPage() {
  const { serverId, server, connected } = useActiveServer();
  const users = useUsers(serverId, connected, server?.username ?? '');
  const [search, setSearch] = useState('');
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState(EMPTY_FORM);
  const [asking, setAsking] = useState<Account | null>(null);

  if (!serverId || !connected) return <NotConnected icon={<Users size={36} strokeWidth={1.5} />} />;

  const query = search.trim().toLowerCase();
  const shown = query ? users.accounts.filter((account) => account.username.toLowerCase().includes(query)) : users.accounts;
  const loggedInCount = users.accounts.filter((account) => users.loggedIn.has(account.username)).length;

  return (
    <div className="page usr-page" data-testid="users-page">
      <header className="page-header">
        <h1 className="page-title">시스템 계정 관리</h1>
        <span className="page-subtitle" data-testid="users-count">
          {users.loaded ? `${users.accounts.length}명${loggedInCount > 0 ? ` (접속중 ${loggedInCount}명)` : ''}` : '로딩 중...'}
        </span>
        <span className="spacer" />
        <FilterBar search={search} onSearch={setSearch} placeholder="검색..." testPrefix="users" />
        <button type="button" className="btn btn-primary" onClick={() => setFormOpen((open) => !open)} data-testid="users-add">
          <Plus size={14} /> 계정 추가
        </button>
        <RefreshButton onClick={users.refresh} busy={users.loading} testId="users-refresh" />
      </header>

      {users.busy.length > 0 && (
        <div className="usr-busy-banner" role="status" data-testid="users-busy">
          <LoaderCircle size={14} className="spin" />
          <span>{users.busy.map(([user, text]) => `${user}: ${text}`).join('  |  ')}</span>
        </div>
      )}

      {formOpen && (
        <CreateForm
          form={form}
          shells={users.shells}
          busy={users.busyText(form.username.trim()) !== undefined}
          onChange={setForm}
          onCreate={() =>
            users.create(form, () => {
              setForm(EMPTY_FORM);
              setFormOpen(false);
            })
          }
        />
      )}

      <div className="card usr-card">
        <table className="table usr-table" data-testid="users-table">
          <thead>
            <tr>
              {COLUMNS.map((column) => (
                <th key={column}>{column}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {!users.loaded && (
              <tr>
                <td colSpan={COLUMNS.length} className="usr-loading" data-testid="users-loading">
                  <LoaderCircle size={14} className="spin" /> 로딩 중...
                </td>
              </tr>
            )}
            {shown.map((account) => (
              <AccountRow
                key={account.username}
                account={account}
                loggedIn={users.loggedIn.has(account.username)}
                busyText={users.busyText(account.username)}
                shells={users.shells}
                onSudo={users.toggleSudo}
                onLock={users.toggleLock}
                onPassword={setAsking}
                onGroup={(account) => void users.addGroup(account)}
                onDelete={users.remove}
                onShell={users.setShell}
              />
            ))}
          </tbody>
        </table>
      </div>

      {asking && (
        <PasswordDialog
          user={asking.username}
          onAnswer={(password) => {
            const account = asking;
            setAsking(null);
            if (password) users.setPassword(account, password);
          }}
        />
      )}
    </div>
  );
}
