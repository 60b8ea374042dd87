// The optional MySQL login of the server, read by the Database, Sites and CMS pages.
import { ChevronDown, Database } from 'lucide-react';
import { useId, useState } from 'react';
import { Field } from '../../components/form/Field';
import type { ServerForm } from './serverForm';

interface DatabaseSectionProps {
  form: ServerForm;
  startOpen: boolean;
  onChange<K extends 'dbUseSocket' | 'dbUser' | 'dbPassword'>(key: K, value: ServerForm[K]): void;
}

export function DatabaseSection({ form, startOpen, onChange }: DatabaseSectionProps) {
  const [open, setOpen] = useState(startOpen);
  const id = useId();
  return (
    <section className={`se-db${open ? ' form-open' : ''}`}>
      <button type="button" className="se-db-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        <Database size={14} aria-hidden="true" />
        <span>데이터베이스 접속 설정 (선택)</span>
        <ChevronDown className="form-chevron" size={14} aria-hidden="true" />
      </button>
      {open && (
        <div className="se-db-body">
          <label className="se-check">
            <input type="checkbox" checked={form.dbUseSocket} onChange={(event) => onChange('dbUseSocket', event.target.checked)} />
            <span className="se-check-text">
              <span>sudo 접속 (unix_socket)</span>
              <span className="form-hint">root 또는 sudo 권한이 있으면 비밀번호 없이 접속</span>
            </span>
          </label>
          {!form.dbUseSocket && (
            <div className="se-row">
              <Field label="MySQL 사용자" htmlFor={`${id}-user`} className="se-grow">
                <input
                  id={`${id}-user`}
                  className="input"
                  value={form.dbUser}
                  placeholder="root"
                  autoComplete="off"
                  spellCheck={false}
                  onChange={(event) => onChange('dbUser', event.target.value)}
                />
              </Field>
              <Field label="MySQL 비밀번호" htmlFor={`${id}-password`} className="se-grow">
                <input
                  id={`${id}-password`}
                  className="input"
                  type="password"
                  value={form.dbPassword}
                  placeholder="비밀번호"
                  autoComplete="off"
                  onChange={(event) => onChange('dbPassword', event.target.value)}
                />
              </Field>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
