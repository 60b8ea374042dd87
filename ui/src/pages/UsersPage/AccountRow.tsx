// One account of the table: state and sudo badges, the shell that turns into
// a select on click, and the change buttons (none for root).
import { Clock, KeyRound, Lock, LoaderCircle, Shield, Trash2, Unlock, User, UserPlus } from 'lucide-react';
import { useState } from 'react';
import { IconButton } from '../../components/IconButton';
import { InlineConfirm } from '../../components/InlineConfirm';
import type { Account } from './parse';
import { shellName, type ShellChoice } from './rules';

export interface RowHandlers {
  onSudo(account: Account): void;
  onLock(account: Account): void;
  onPassword(account: Account): void;
  onGroup(account: Account): void;
  onDelete(account: Account): void;
  onShell(account: Account, shell: string, done: () => void): void;
}

interface Props extends RowHandlers {
  account: Account;
  loggedIn: boolean;
  busyText: string | undefined;
  shells: ShellChoice[];
}

export function AccountRow({ account, loggedIn, busyText, shells, ...on }: Props) {
  const [editingShell, setEditingShell] = useState(false);
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const root = account.username === 'root';
  const busy = busyText !== undefined;
  const sudoRunning = busy && busyText.startsWith('sudo');
  const classes = ['usr-row', confirmingDelete ? 'usr-row-deleting' : '', account.locked && !busy ? 'usr-row-locked' : '']
    .filter(Boolean)
    .join(' ');

  return (
    <tr className={classes} data-testid="users-row" data-user={account.username}>
      <td>
        <div className="usr-name">
          {busy ? (
            <LoaderCircle size={14} className="spin usr-busy-icon" />
          ) : (
            <User size={14} className={loggedIn ? 'usr-online' : 'usr-offline'} />
          )}
          <span className="usr-username">{account.username}</span>
          {loggedIn && !busy && <span className="dot usr-online-dot" title="접속중" />}
          {busy && <span className="usr-busy-text">{busyText}</span>}
        </div>
      </td>
      <td className="mono">{account.uid}</td>
      <td>
        <div className="ellipsis usr-groups" title={account.groups || undefined}>
          {account.groups || '-'}
        </div>
      </td>
      <td className="mono usr-home">
        <div className="ellipsis" title={account.home}>
          {account.home}
        </div>
      </td>
      <td>
        {editingShell ? (
          <select
            className="select usr-shell-select"
            autoFocus
            defaultValue={account.shell}
            onBlur={(event) => on.onShell(account, event.target.value, () => setEditingShell(false))}
            onKeyDown={(event) => {
              if (event.key === 'Escape') setEditingShell(false);
            }}
            data-testid="users-shell-select"
          >
            {!shells.some((shell) => shell.path === account.shell) && <option value={account.shell}>{shellName(account.shell)}</option>}
            {shells.map((shell) => (
              <option key={shell.path} value={shell.path}>
                {shell.name}
              </option>
            ))}
          </select>
        ) : root || busy ? (
          <span className="mono">{shellName(account.shell)}</span>
        ) : (
          <button
            type="button"
            className="usr-shell mono"
            title="클릭하여 쉘 변경"
            onClick={() => setEditingShell(true)}
            data-testid="users-shell"
          >
            {shellName(account.shell)}
          </button>
        )}
      </td>
      <td className="usr-last">
        {account.lastLogin ? (
          <div className="ellipsis usr-last-text" title={account.lastLogin}>
            <Clock size={12} /> {account.lastLogin}
          </div>
        ) : (
          '-'
        )}
      </td>
      <td>
        {root ? (
          <Shield size={15} className="usr-root-shield" aria-label="root" />
        ) : account.locked ? (
          <span className="badge badge-red" data-testid="users-state">
            잠김
          </span>
        ) : (
          <span className="badge badge-green" data-testid="users-state">
            활성
          </span>
        )}
      </td>
      <td>
        {root ? (
          <Shield size={15} className="usr-root-shield" aria-label="root sudo" />
        ) : account.sudoByRule ? (
          // Rights from a sudoers file, not the group: the badge says so and switches nothing.
          <span className="badge badge-green usr-sudo-rule" title="sudoers 파일의 규칙으로 sudo 권한이 있습니다" data-testid="users-sudo">
            Yes (규칙)
          </span>
        ) : (
          <button
            type="button"
            className={`badge usr-sudo ${account.hasSudo ? 'badge-green' : 'usr-sudo-no'}`}
            disabled={busy}
            onClick={() => on.onSudo(account)}
            data-testid="users-sudo"
          >
            {sudoRunning ? <LoaderCircle size={11} className="spin" /> : account.hasSudo ? 'Yes' : 'No'}
          </button>
        )}
      </td>
      <td>
        {!root && (
          <div className="usr-actions">
            {!confirmingDelete && (
              <>
                <IconButton title="비밀번호 변경" disabled={busy} onClick={() => on.onPassword(account)} testId="users-password">
                  <KeyRound size={13} />
                </IconButton>
                <IconButton
                  title={account.locked ? '잠금해제' : '잠금'}
                  disabled={busy}
                  onClick={() => on.onLock(account)}
                  testId="users-lock"
                >
                  {account.locked ? <Unlock size={13} /> : <Lock size={13} />}
                </IconButton>
                <IconButton title="그룹 추가" disabled={busy} onClick={() => on.onGroup(account)} testId="users-group">
                  <UserPlus size={13} />
                </IconButton>
              </>
            )}
            <InlineConfirm
              label={<Trash2 size={13} />}
              title="계정 삭제"
              question="삭제?"
              compact
              disabled={busy}
              buttonClassName="btn btn-sm btn-icon btn-ghost usr-delete"
              className="usr-confirm"
              onAsking={setConfirmingDelete}
              onConfirm={() => on.onDelete(account)}
              testId="users-delete"
            />
          </div>
        )}
      </td>
    </tr>
  );
}
