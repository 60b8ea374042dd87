// "규칙 추가": what to watch, from what value and for how long, on every
// server or the active one only. Only the fields the chosen kind uses are shown.
import { useState } from 'react';
import { ALERT_KIND_LABELS, type AlertRule } from '../../lib/pure/history';
import { ruleFields } from './alertText';

type NewRule = Omit<AlertRule, 'id' | 'mutedUntil'>;

export function RuleForm({ activeServerId, onAdd }: { activeServerId: string | null; onAdd(rule: NewRule): void }) {
  const [kind, setKind] = useState('cpu');
  const [threshold, setThreshold] = useState('90');
  const [minutes, setMinutes] = useState('5');
  const [subject, setSubject] = useState('');
  const [onlyActive, setOnlyActive] = useState(false);
  const fields = ruleFields(kind);

  return (
    <form
      className="alr-form"
      data-testid="alerts-rule-form"
      onSubmit={(event) => {
        event.preventDefault();
        onAdd({
          serverId: onlyActive ? activeServerId : null,
          kind,
          subject: fields.subject ? subject.trim() : '',
          threshold: fields.threshold ? Number(threshold) : 0,
          duration: fields.duration ? Math.round(Number(minutes) * 60) : 0,
          enabled: true,
        });
      }}
    >
      <label>
        <span>종류</span>
        <select className="select" value={kind} onChange={(event) => setKind(event.target.value)}>
          {Object.entries(ALERT_KIND_LABELS).map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </label>
      {fields.threshold && (
        <label>
          <span>{fields.threshold}</span>
          <input
            className="input alr-number"
            inputMode="decimal"
            value={threshold}
            onChange={(event) => setThreshold(event.target.value)}
          />
        </label>
      )}
      {fields.duration && (
        <label>
          <span>지속 시간(분)</span>
          <input className="input alr-number" inputMode="decimal" value={minutes} onChange={(event) => setMinutes(event.target.value)} />
        </label>
      )}
      {fields.subject && (
        <label>
          <span>{fields.subject}</span>
          <input className="input mono" placeholder="비우면 전체" value={subject} onChange={(event) => setSubject(event.target.value)} />
        </label>
      )}
      <label className="alr-check">
        <input type="checkbox" checked={onlyActive} disabled={!activeServerId} onChange={(event) => setOnlyActive(event.target.checked)} />
        <span>현재 서버만</span>
      </label>
      <button type="submit" className="btn btn-primary">
        규칙 추가
      </button>
    </form>
  );
}
