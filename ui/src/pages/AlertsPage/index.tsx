// "알림": every server's alerts, open ones first, to acknowledge; the rules
// that raise them, to add, mute for a time or delete.
import { Bell } from 'lucide-react';
import { useState } from 'react';
import { EmptyState } from '../../components/EmptyState';
import { InlineConfirm } from '../../components/InlineConfirm';
import { Panel } from '../../components/Panel';
import { RefreshButton, useStore } from '../../shell/pageContract';
import type { AlertRecord } from '../../lib/pure/history';
import { alertTitle, ruleText, timeText } from './alertText';
import { RuleForm } from './RuleForm';
import { useAlerts, type AlertsData } from './useAlerts';
import './AlertsPage.css';

const MUTE_SECONDS = 3600;

export default function AlertsPage() {
  const data = useAlerts();
  const servers = useStore((state) => state.servers);
  const serverName = (id: string | null) => (id === null ? '모든 서버' : (servers.find((server) => server.id === id)?.name ?? id));
  const open = data.alerts.filter((alert) => alert.cleared === null);
  const past = data.alerts.filter((alert) => alert.cleared !== null);

  return (
    <div className="page alr-page scroll-thin" data-testid="alerts-page">
      <header className="page-header">
        <h1 className="page-title">알림</h1>
        <span className="spacer" />
        <RefreshButton onClick={data.reload} busy={false} testId="alerts-refresh" />
      </header>

      {data.status && !data.status.available && (
        <div className="notice notice-error" role="status" data-testid="alerts-store-off">
          ✕ {data.status.error}
        </div>
      )}
      {data.status?.setAside && (
        <div className="notice notice-info" role="status">
          ⓘ 손상된 기록 파일을 옮겨 두고 새로 시작했습니다: {data.status.setAside}
        </div>
      )}
      {data.error && (
        <div className="notice notice-error" role="status" data-testid="alerts-error">
          ✕ {data.error}
        </div>
      )}

      <Panel title={`진행 중 (${open.length})`} testId="alerts-open">
        {open.length === 0 ? (
          <EmptyState icon={<Bell size={28} strokeWidth={1.5} />} text="진행 중인 알림이 없습니다" testId="alerts-open-empty" />
        ) : (
          open.map((alert) => <AlertRow key={alert.id} alert={alert} serverName={serverName(alert.serverId)} data={data} />)
        )}
      </Panel>

      <RulesPanel data={data} serverName={serverName} />

      <Panel title="지난 알림" testId="alerts-past">
        {past.length === 0 ? (
          <EmptyState text="지난 알림이 없습니다" />
        ) : (
          past.map((alert) => <AlertRow key={alert.id} alert={alert} serverName={serverName(alert.serverId)} data={data} />)
        )}
      </Panel>
    </div>
  );
}

function AlertRow({ alert, serverName, data }: { alert: AlertRecord; serverName: string; data: AlertsData }) {
  const open = alert.cleared === null;
  return (
    <div
      className={`alr-row${open ? ' open' : ''}${alert.acknowledged ? ' acknowledged' : ''}`}
      data-testid="alert-row"
      data-alert-id={alert.id}
    >
      <span className="alr-server">{serverName}</span>
      <span className="alr-title">{alertTitle(alert)}</span>
      <span className="alr-time">
        {timeText(alert.started)}
        {alert.cleared !== null && ` – ${timeText(alert.cleared)}`}
      </span>
      {alert.muted && <span className="alr-tag">음소거</span>}
      {alert.acknowledged !== null ? (
        <span className="alr-tag" data-testid="alert-acknowledged">
          확인됨
        </span>
      ) : (
        <button type="button" className="btn btn-sm" data-testid="alert-acknowledge" onClick={() => void data.acknowledge(alert.id)}>
          확인
        </button>
      )}
      {open && !alert.muted && (
        <button type="button" className="btn btn-sm btn-ghost" onClick={() => void data.mute(alert.ruleId, MUTE_SECONDS)}>
          1시간 음소거
        </button>
      )}
    </div>
  );
}

function RulesPanel({ data, serverName }: { data: AlertsData; serverName(id: string | null): string }) {
  const activeServerId = useStore((state) => state.activeServerId);
  const [now] = useState(() => Date.now() / 1000);

  return (
    <Panel title="규칙" testId="alerts-rules">
      {data.rules.map((rule) => (
        <div className="alr-row" key={rule.id} data-testid="alert-rule">
          <span className="alr-server">{serverName(rule.serverId)}</span>
          <span className="alr-title">{ruleText(rule)}</span>
          {rule.mutedUntil > now && (
            <>
              <span className="alr-tag">{timeText(rule.mutedUntil)}까지 음소거</span>
              <button type="button" className="btn btn-sm btn-ghost" onClick={() => void data.mute(rule.id, 0)}>
                음소거 해제
              </button>
            </>
          )}
          <InlineConfirm label="삭제" question="이 규칙을 삭제할까요?" danger onConfirm={() => void data.deleteRule(rule.id)} />
        </div>
      ))}
      <RuleForm activeServerId={activeServerId} onAdd={(rule) => void data.saveRule(rule)} />
    </Panel>
  );
}
