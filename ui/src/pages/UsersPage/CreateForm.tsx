// "새 계정 추가": name, password, shell (only those the server has) and sudo.
import type { CreateForm as Form } from './useUsers';
import type { ShellChoice } from './rules';

interface Props {
  form: Form;
  shells: ShellChoice[];
  busy: boolean;
  onChange(form: Form): void;
  onCreate(): void;
}

export function CreateForm({ form, shells, busy, onChange, onCreate }: Props) {
  return (
    <form
      className="card usr-create"
      onSubmit={(event) => {
        event.preventDefault();
        onCreate();
      }}
      data-testid="users-create-form"
    >
      <h2 className="card-title">새 계정 추가</h2>
      <div className="usr-create-fields">
        <label>
          <span>유저명</span>
          <input
            className="input mono"
            placeholder="username"
            value={form.username}
            onChange={(event) => onChange({ ...form, username: event.target.value })}
            data-testid="users-create-name"
          />
        </label>
        <label>
          <span>비밀번호</span>
          <input
            className="input"
            type="password"
            autoComplete="new-password"
            placeholder="********"
            value={form.password}
            onChange={(event) => onChange({ ...form, password: event.target.value })}
            data-testid="users-create-password"
          />
        </label>
        <label>
          <span>쉘</span>
          <select
            className="select"
            value={form.shell}
            onChange={(event) => onChange({ ...form, shell: event.target.value })}
            data-testid="users-create-shell"
          >
            {shells.map((shell) => (
              <option key={shell.path} value={shell.path}>
                {shell.label}
              </option>
            ))}
          </select>
        </label>
        <label className="usr-create-sudo">
          <input
            type="checkbox"
            checked={form.sudo}
            onChange={(event) => onChange({ ...form, sudo: event.target.checked })}
            data-testid="users-create-sudo"
          />
          <span>sudo</span>
        </label>
        <button
          type="submit"
          className="btn btn-primary"
          disabled={busy || !form.username.trim() || !form.password}
          data-testid="users-create-submit"
        >
          생성
        </button>
      </div>
    </form>
  );
}
