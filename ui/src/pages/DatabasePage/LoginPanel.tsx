// The login of the server's database: a bar saying how the page logs in, or
// the settings panel. Every change is written to the server record at once
// (the password into the credential store, like the record's other secrets).
import { X } from 'lucide-react';
import { useId } from 'react';
import { Field } from '../../components/form/Field';
import { useStore, type ActiveServer } from '../../shell/pageContract';
import type { Login } from './useDatabases';

type Server = NonNullable<ActiveServer['server']>;

export function LoginBar({ server, login, onOpen }: { server: Server; login: Login; onOpen(): void }) {
  const socket = server.db_use_socket !== false;
  return (
    <div className="db-login-bar" data-testid="db-login-bar">
      <span>
        접속: <strong>{socket ? 'sudo (unix_socket)' : `${server.db_user || 'root'}@localhost`}</strong>
      </span>
      {login.connected && <span className="db-ok">연결됨</span>}
      <button type="button" className="db-link" onClick={onOpen} data-testid="db-login-open">
        접속 설정
      </button>
    </div>
  );
}

interface LoginPanelProps {
  server: Server;
  login: Login;
  onTest(): void;
  onClose(): void;
}

export function LoginPanel({ server, login, onTest, onClose }: LoginPanelProps) {
  const id = useId();
  const update = useStore((state) => state.updateServer);
  const socket = server.db_use_socket !== false;
  return (
    <section className="card db-login-panel" data-testid="db-login-panel">
      <div className="db-panel-head">
        <h2 className="card-title">데이터베이스 접속 설정</h2>
        <span className="spacer" />
        <button type="button" className="btn btn-icon btn-ghost btn-sm" title="닫기" aria-label="닫기" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      <label className="db-check">
        <input
          type="checkbox"
          checked={socket}
          onChange={(event) => update(server.id, { db_use_socket: event.target.checked })}
          data-testid="db-use-socket"
        />
        <span>
          <span>sudo로 접속 (unix_socket)</span>
          <span className="form-hint">SSH 사용자가 root이거나 sudo 권한이 있을 때 비밀번호 없이 접속</span>
        </span>
      </label>
      {!socket && (
        <div className="db-form-row">
          <Field label="MySQL 사용자" htmlFor={`${id}-user`}>
            <input
              id={`${id}-user`}
              className="input"
              value={server.db_user ?? ''}
              placeholder="root"
              autoComplete="off"
              spellCheck={false}
              onChange={(event) => update(server.id, { db_user: event.target.value })}
              data-testid="db-user"
            />
          </Field>
          <Field label="MySQL 비밀번호" htmlFor={`${id}-password`}>
            <input
              id={`${id}-password`}
              className="input"
              type="password"
              value={server.db_password ?? ''}
              placeholder="비밀번호"
              autoComplete="off"
              onChange={(event) => update(server.id, { db_password: event.target.value })}
              data-testid="db-password"
            />
          </Field>
        </div>
      )}
      {login.error && (
        <div className="notice notice-error db-login-error" role="alert" data-testid="db-login-error">
          {login.error}
        </div>
      )}
      <div className="db-form-actions">
        <button type="button" className="btn btn-primary btn-sm" onClick={onTest} data-testid="db-login-test">
          {' '}
          연결 테스트
        </button>
        {login.connected && <span className="db-ok">연결 성공</span>}
      </div>
    </section>
  );
}
