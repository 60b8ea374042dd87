// The form of one server: four folding cards, the test banner, the optional
// database login and the button row. Testing sends the built record to the
// core's connection check; saving writes it to the store. Neither connects.
import { Check, FileKey, KeyRound, Lock, Plus, Server, Settings2, ShieldCheck, UserRound, X, Zap } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { errorText, invoke, newId, useStore } from '../../shell/pageContract';
import type { ServerRecord } from '../../store/types';
import { ColourSelect } from './ColourSelect';
import { DatabaseSection } from './DatabaseSection';
import { Field } from '../../components/form/Field';
import { FoldCard } from '../../components/form/FoldCard';
import { changesFor, mergeEdited } from './mergeEdited';
import { SecretInput } from '../../components/form/SecretInput';
import { ToggleGroup } from '../../components/form/ToggleGroup';
import {
  AUTH_KINDS,
  DEFAULT_KEEPALIVE,
  DEFAULT_PORT,
  DEFAULT_TIMEOUT,
  ROOT_KINDS,
  buildRecord,
  databaseStartsOpen,
  formFromRecord,
  numberField,
  rootPasswordLabel,
  usesKeyFile,
  usesPassword,
  type ServerForm,
} from './serverForm';
import { hasErrors, validate, type FormErrors } from './validate';

interface TestResult {
  ok: boolean;
  text: string;
}

const AUTH_ICONS = { Password: <Lock size={13} />, KeyFile: <FileKey size={13} />, Both: <KeyRound size={13} /> };

function storedRecord(id: string | null): ServerRecord | null {
  if (id === null) return null;
  return useStore.getState().servers.find((server) => server.id === id) ?? null;
}

export function ServerEditor({ editedId }: { editedId: string | null }) {
  // Read once: the editor is mounted afresh for every server it shows.
  const [edited] = useState(() => storedRecord(editedId));
  const [form, setForm] = useState<ServerForm>(() => formFromRecord(edited));
  const [errors, setErrors] = useState<FormErrors>({});
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<TestResult | null>(null);
  const id = useId();
  const resultRef = useRef<HTMLDivElement>(null);
  const editing = edited !== null;

  // The banner sits below the cards: bring it into view when a result arrives.
  useEffect(() => {
    resultRef.current?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }, [result]);

  const change = <K extends keyof ServerForm>(key: K, value: ServerForm[K]) => setForm((current) => ({ ...current, [key]: value }));

  function checked(): boolean {
    const found = validate(form);
    setErrors(found);
    return !hasErrors(found);
  }

  async function testConnection() {
    if (!checked()) return;
    setResult(null);
    setTesting(true);
    try {
      const answer = await invoke<string>('test_connection', { config: buildRecord(form, newId()) });
      // The core answers "connected" and the server's uname: the operator reads the first in Korean.
      const detail = (answer ?? '').replace(/^connected\b\s*/, '').trim();
      setResult({ ok: true, text: detail ? `✓ 연결 성공\n${detail}` : '✓ 연결 성공' });
    } catch (error) {
      setResult({ ok: false, text: `✕ ${errorText(error)}` });
    } finally {
      setTesting(false);
    }
  }

  function save() {
    if (!checked()) return;
    const state = useStore.getState();
    const stored = edited && state.servers.find((server) => server.id === edited.id);
    if (stored) {
      state.updateServer(stored.id, changesFor(stored, mergeEdited(stored, buildRecord(form, stored.id))));
    } else {
      const record = buildRecord(form, newId());
      state.addServer(record);
      state.setActiveServer(record.id);
    }
    state.setCurrentPage('dashboard');
  }

  const rootLabel = rootPasswordLabel(form.rootKind);

  return (
    <div className="page se-page scroll-thin" data-testid="server-editor">
      <div className="se-column">
        <header className="se-heading">
          <span className="se-heading-icon">
            <Server size={20} />
          </span>
          <div>
            <h1 className="page-title">{editing ? '서버 수정' : '새 서버 등록'}</h1>
            <p className="page-subtitle se-subtitle">
              {editing ? '서버 연결 정보를 수정합니다' : 'SSH를 통해 관리할 서버 정보를 입력하세요'}
            </p>
          </div>
        </header>

        <FoldCard title="기본 정보" icon={<Server size={14} />} startOpen>
          <Field label="서버 이름" htmlFor={`${id}-name`} required error={errors.name}>
            <input
              id={`${id}-name`}
              className="input"
              value={form.name}
              placeholder="예: Production Web Server"
              aria-invalid={!!errors.name || undefined}
              onChange={(event) => change('name', event.target.value)}
            />
          </Field>
          <div className="se-row">
            <Field label="호스트 / IP" htmlFor={`${id}-host`} required error={errors.host} className="se-grow">
              <input
                id={`${id}-host`}
                className="input mono"
                value={form.host}
                placeholder="IP 또는 도메인 (192.0.2.10, server.example.com)"
                spellCheck={false}
                aria-invalid={!!errors.host || undefined}
                onChange={(event) => change('host', event.target.value)}
              />
            </Field>
            <Field label="포트" htmlFor={`${id}-port`} className="se-port">
              <input
                id={`${id}-port`}
                className="input mono"
                type="number"
                value={form.port}
                onChange={(event) => change('port', numberField(event.target.value, DEFAULT_PORT))}
              />
            </Field>
          </div>
        </FoldCard>

        <FoldCard title="인증 설정" icon={<UserRound size={14} />} startOpen>
          <Field label="사용자명" htmlFor={`${id}-user`} required error={errors.username}>
            <input
              id={`${id}-user`}
              className="input mono"
              value={form.username}
              placeholder="예: ubuntu, root"
              spellCheck={false}
              autoComplete="off"
              aria-invalid={!!errors.username || undefined}
              onChange={(event) => change('username', event.target.value)}
            />
          </Field>
          <Field label="인증 방식">
            <ToggleGroup
              label="인증 방식"
              options={AUTH_KINDS.map((entry) => ({ ...entry, icon: AUTH_ICONS[entry.kind] }))}
              value={form.authKind}
              onChange={(kind) => change('authKind', kind)}
            />
          </Field>
          {usesPassword(form.authKind) && (
            <Field label="비밀번호" htmlFor={`${id}-password`} error={errors.password}>
              <SecretInput
                id={`${id}-password`}
                value={form.password}
                placeholder="비밀번호 입력"
                invalid={!!errors.password}
                onChange={(value) => change('password', value)}
              />
            </Field>
          )}
          {usesKeyFile(form.authKind) && (
            <>
              <Field label="키 파일 경로" htmlFor={`${id}-key`} error={errors.keyPath}>
                <input
                  id={`${id}-key`}
                  className="input mono"
                  value={form.keyPath}
                  placeholder="~/.ssh/id_rsa"
                  spellCheck={false}
                  aria-invalid={!!errors.keyPath || undefined}
                  onChange={(event) => change('keyPath', event.target.value)}
                />
              </Field>
              <Field label="패스프레이즈 (선택)" htmlFor={`${id}-passphrase`}>
                <SecretInput
                  id={`${id}-passphrase`}
                  value={form.passphrase}
                  placeholder="키 파일 패스프레이즈"
                  onChange={(value) => change('passphrase', value)}
                />
              </Field>
            </>
          )}
        </FoldCard>

        <FoldCard title="루트 권한" icon={<ShieldCheck size={14} />} startOpen>
          <Field label="권한 상승 방식">
            <ToggleGroup label="권한 상승 방식" options={ROOT_KINDS} value={form.rootKind} onChange={(kind) => change('rootKind', kind)} />
          </Field>
          {rootLabel && (
            <Field label={rootLabel} htmlFor={`${id}-root`}>
              <SecretInput
                id={`${id}-root`}
                value={form.rootPassword}
                placeholder="비밀번호 입력"
                onChange={(value) => change('rootPassword', value)}
              />
            </Field>
          )}
        </FoldCard>

        <FoldCard title="고급 설정" icon={<Settings2 size={14} />} startOpen={false}>
          <Field label="태그 (쉼표 구분)" htmlFor={`${id}-tags`}>
            <input
              id={`${id}-tags`}
              className="input"
              value={form.tags}
              placeholder="production, web, nginx"
              onChange={(event) => change('tags', event.target.value)}
            />
          </Field>
          <div className="se-row">
            <Field label="라벨 색상" htmlFor={`${id}-colour`} className="se-grow">
              <ColourSelect id={`${id}-colour`} value={form.color} onChange={(value) => change('color', value)} />
            </Field>
            <Field label="기본 디렉토리" htmlFor={`${id}-path`} className="se-grow">
              <input
                id={`${id}-path`}
                className="input mono"
                value={form.defaultPath}
                placeholder="/var/www"
                spellCheck={false}
                onChange={(event) => change('defaultPath', event.target.value)}
              />
            </Field>
          </div>
          <div className="se-row">
            <Field label="타임아웃 (초)" htmlFor={`${id}-timeout`} className="se-grow">
              <input
                id={`${id}-timeout`}
                className="input mono"
                type="number"
                value={form.timeout}
                onChange={(event) => change('timeout', numberField(event.target.value, DEFAULT_TIMEOUT))}
              />
            </Field>
            <Field label="Keepalive (초)" htmlFor={`${id}-keepalive`} className="se-grow">
              <input
                id={`${id}-keepalive`}
                className="input mono"
                type="number"
                value={form.keepalive}
                onChange={(event) => change('keepalive', numberField(event.target.value, DEFAULT_KEEPALIVE))}
              />
            </Field>
          </div>
        </FoldCard>

        {result && (
          <div
            ref={resultRef}
            className={`notice se-result ${result.ok ? 'notice-success' : 'notice-error'}`}
            data-testid="test-result"
            data-ok={result.ok}
            role="status"
          >
            {result.text}
          </div>
        )}

        <DatabaseSection form={form} startOpen={editing && databaseStartsOpen(edited)} onChange={change} />

        <footer className="se-actions">
          <button type="button" className="btn se-test" disabled={testing} onClick={() => void testConnection()}>
            {testing ? <Zap size={14} className="pulse" /> : <Zap size={14} />}
            {testing ? '테스트 중...' : '연결 테스트'}
          </button>
          <div className="se-actions-end">
            <button type="button" className="btn btn-ghost" onClick={() => useStore.getState().setCurrentPage('dashboard')}>
              <X size={14} />
              {' 취소'}
            </button>
            <button type="button" className="btn btn-primary se-save" onClick={save}>
              {editing ? <Check size={14} /> : <Plus size={14} />}
              {editing ? '수정' : '저장'}
            </button>
          </div>
        </footer>
      </div>
    </div>
  );
}
