// Crontabs of the active server's accounts (root, www-data and UID 1000 and
// up): add from a preset or an expression, delete an entry, run an entry now
// as its user; the system crontabs shown read only, with their file names.
import { Clock, LoaderCircle, Lock, Play, Plus, Trash2 } from 'lucide-react';
import { Panel } from '../../components/Panel';
import { useState } from 'react';
import { NotConnected, RefreshButton, useActiveServer } from '../../shell/pageContract';
import './CronPage.css';
import { describeSchedule } from './parse';
import { DEFAULT_EXPRESSION, DEFAULT_PRESET, PRESETS } from './presets';
import { useCron, type AddRequest } from './useCron';

const MODES = [
  ['simple', '간편 모드'],
  ['advanced', '고급 모드'],
] as const;

const EMPTY_REQUEST: AddRequest = { mode: 'simple', preset: DEFAULT_PRESET, expression: DEFAULT_EXPRESSION, command: '' };

export default function CronPage() {
  const { serverId, connected } = useActiveServer();
  const cron = useCron(serverId, connected);
  const [formOpen, setFormOpen] = useState(false);
  const [request, setRequest] = useState(EMPTY_REQUEST);

  if (!serverId || !connected) return <NotConnected icon={<Clock size={36} strokeWidth={1.5} />} />;

  // Until the server has answered, the chosen account is the only one offered.
  const users = cron.present.includes(cron.user) ? cron.present : [cron.user, ...cron.present];
  const state = cron.state;

  return (
    <div className="page cron-page" data-testid="cron-page">
      <header className="page-header">
        <h1 className="page-title">크론잡 관리</h1>
        <select
          className="select cron-user"
          value={cron.user}
          onChange={(event) => cron.setUser(event.target.value)}
          data-testid="cron-user"
        >
          {users.map((user) => (
            <option key={user} value={user}>
              {user}
            </option>
          ))}
        </select>
        <span className="spacer" />
        <button type="button" className="btn btn-primary" onClick={() => setFormOpen((open) => !open)} data-testid="cron-add-open">
          <Plus size={14} /> 크론잡 추가
        </button>
        <RefreshButton onClick={cron.refresh} busy={cron.loading} testId="cron-refresh" />
      </header>

      {cron.message && (
        <div
          className={`notice ${cron.message.ok ? 'notice-success' : 'notice-error'} cron-message`}
          role="status"
          data-testid="cron-message"
        >
          {cron.message.ok ? '✓ ' : '✕ '}
          {cron.message.text}
        </div>
      )}

      {formOpen && (
        <form
          className="card cron-form"
          onSubmit={(event) => {
            event.preventDefault();
            cron.add(request, () => {
              setRequest((previous) => ({ ...previous, command: '' }));
              setFormOpen(false);
            });
          }}
          data-testid="cron-form"
        >
          <h2 className="card-title">크론잡 추가</h2>
          <div className="cron-tabs" role="group">
            {MODES.map(([mode, label]) => (
              <button
                key={mode}
                type="button"
                className="btn btn-sm"
                aria-pressed={request.mode === mode}
                onClick={() => setRequest({ ...request, mode })}
                data-testid={`cron-mode-${mode}`}
              >
                {label}
              </button>
            ))}
          </div>
          {request.mode === 'simple' ? (
            <div className="cron-presets" role="group">
              {PRESETS.map((preset) => (
                <button
                  key={preset.key}
                  type="button"
                  className="btn btn-sm"
                  aria-pressed={request.preset === preset.key}
                  onClick={() => setRequest({ ...request, preset: preset.key })}
                  data-testid={`cron-preset-${preset.key}`}
                >
                  {preset.label}
                </button>
              ))}
            </div>
          ) : (
            <label className="cron-expression">
              <span>Cron 표현식</span>
              <input
                className="input mono"
                placeholder="* * * * *"
                value={request.expression}
                onChange={(event) => setRequest({ ...request, expression: event.target.value })}
                data-testid="cron-expression"
              />
              <span className="cron-hint">(분 시 일 월 요일)</span>
            </label>
          )}
          <div className="cron-command-row">
            <input
              className="input mono"
              placeholder="실행할 명령어 (예: /backup/db-backup.sh)"
              value={request.command}
              onChange={(event) => setRequest({ ...request, command: event.target.value })}
              data-testid="cron-command"
            />
            <button type="submit" className="btn btn-primary" disabled={cron.adding} data-testid="cron-add">
              추가
            </button>
          </div>
        </form>
      )}

      <div className="card cron-list" data-testid="cron-list">
        {state === null ? (
          <div className="cron-empty">
            <LoaderCircle size={18} className="spin" />
          </div>
        ) : state.kind === 'absent' ? (
          <div className="cron-empty" data-testid="cron-absent">
            {cron.user} 계정이 이 서버에 없습니다
          </div>
        ) : state.kind === 'failed' ? (
          <div className="cron-empty cron-failed" data-testid="cron-failed">
            크론탭을 읽지 못했습니다: {state.error}
          </div>
        ) : state.entries.length === 0 ? (
          <div className="cron-empty" data-testid="cron-empty">
            크론잡이 없습니다
          </div>
        ) : (
          state.entries.map((entry) => (
            <div key={`${entry.line}:${entry.raw}`} className="cron-entry" data-testid="cron-entry">
              <Clock size={16} className="cron-entry-icon" />
              <div className="cron-entry-text">
                <div>
                  <span className="cron-describe">{describeSchedule(entry.schedule)}</span>
                  <span className="mono cron-schedule">{entry.schedule}</span>
                </div>
                <div className="mono cron-command" data-testid="cron-entry-command">
                  {entry.command}
                </div>
              </div>
              <button
                type="button"
                className="btn btn-sm btn-icon btn-ghost cron-run"
                title="지금 실행"
                aria-label="지금 실행"
                disabled={cron.running(entry)}
                onClick={() => cron.runNow(entry)}
                data-testid="cron-run"
              >
                {cron.running(entry) ? <LoaderCircle size={14} className="spin" /> : <Play size={14} />}
              </button>
              <button
                type="button"
                className="btn btn-sm btn-icon btn-ghost cron-delete"
                title="삭제"
                aria-label="삭제"
                disabled={cron.deleting(entry)}
                onClick={() => cron.remove(entry)}
                data-testid="cron-delete"
              >
                <Trash2 size={14} />
              </button>
            </div>
          ))
        )}
      </div>
      {cron.system.length > 0 && (
        <Panel title="시스템 크론탭 (읽기 전용)" icon={<Lock size={13} />} className="cron-system" testId="cron-system">
          {cron.system.map((tab) => (
            <div key={tab.file} className="cron-system-file" data-testid="cron-system-file" data-file={tab.file}>
              <div className="mono cron-system-name">{tab.file}</div>
              {tab.entries.map((entry) => (
                <div key={`${entry.line}`} className="cron-entry cron-entry-system" data-testid="cron-system-entry">
                  <Clock size={16} className="cron-entry-icon" />
                  <div className="cron-entry-text">
                    <div>
                      <span className="cron-describe">{describeSchedule(entry.schedule)}</span>
                      <span className="mono cron-schedule">{entry.schedule}</span>
                      <span className="badge cron-system-user">{entry.user}</span>
                    </div>
                    <div className="mono cron-command">{entry.command}</div>
                  </div>
                </div>
              ))}
            </div>
          ))}
        </Panel>
      )}
    </div>
  );
}
