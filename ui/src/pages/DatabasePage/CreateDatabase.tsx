// The form that creates a database and, optionally, its account.
import { Plus, X } from 'lucide-react';
import { useId } from 'react';
import { Field } from '../../components/form/Field';
import type { Host } from './sql';
import type { CreateForm } from './useDatabases';

interface CreateDatabaseProps {
  form: CreateForm;
  busy: boolean;
  onChange(form: CreateForm): void;
  onCreate(): void;
  onClose(): void;
}

export function CreateDatabase({ form, busy, onChange, onCreate, onClose }: CreateDatabaseProps) {
  const id = useId();
  const set = <K extends keyof CreateForm>(key: K, value: CreateForm[K]) => onChange({ ...form, [key]: value });
  return (
    <section className="card db-create" data-testid="db-create-form">
      <div className="db-panel-head">
        <h2 className="card-title">데이터베이스 생성</h2>
        <span className="spacer" />
        <button type="button" className="btn btn-icon btn-ghost btn-sm" title="닫기" aria-label="닫기" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      <div className="db-form-row">
        <Field label="DB 이름 *" htmlFor={`${id}-name`}>
          <input
            id={`${id}-name`}
            className="input"
            value={form.name}
            placeholder="my_database"
            spellCheck={false}
            onChange={(event) => set('name', event.target.value)}
            data-testid="db-create-name"
          />
        </Field>
        <Field label="접속 호스트" htmlFor={`${id}-host`}>
          <select id={`${id}-host`} className="select" value={form.host} onChange={(event) => set('host', event.target.value as Host)}>
            <option value="localhost">localhost (내부)</option>
            <option value="%">% (외부 허용)</option>
          </select>
        </Field>
      </div>
      <p className="db-caption">사용자 동시 생성 (선택)</p>
      <div className="db-form-row">
        <Field label="사용자명" htmlFor={`${id}-user`}>
          <input
            id={`${id}-user`}
            className="input"
            value={form.user}
            placeholder="db_user"
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => set('user', event.target.value)}
            data-testid="db-create-user"
          />
        </Field>
        <Field label="비밀번호" htmlFor={`${id}-password`}>
          <input
            id={`${id}-password`}
            className="input"
            type="password"
            value={form.password}
            placeholder="********"
            autoComplete="new-password"
            onChange={(event) => set('password', event.target.value)}
            data-testid="db-create-password"
          />
        </Field>
        <button
          type="button"
          className="btn btn-primary db-create-submit"
          onClick={onCreate}
          disabled={busy}
          data-testid="db-create-submit"
        >
          <Plus size={14} /> 생성
        </button>
      </div>
    </section>
  );
}
