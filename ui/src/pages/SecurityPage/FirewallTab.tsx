// ufw: its state with the on/off button, a port to allow, and the numbered rules.
import { LoaderCircle, Plus, Trash2 } from 'lucide-react';
import { useState } from 'react';
import type { Protocol } from './commands';
import type { FirewallRule, UfwState } from './parse';
import type { SecurityAction } from './useSecurity';

interface Props {
  ufw: UfwState;
  runningLabel(key?: string): SecurityAction | undefined;
  onAllow(port: string, protocol: Protocol, added: () => void): void;
  onDelete(rule: FirewallRule): void;
  onEnable(): void;
  onDisable(): void;
}

export function FirewallTab({ ufw, runningLabel, onAllow, onDelete, onEnable, onDisable }: Props) {
  const [port, setPort] = useState('');
  const [protocol, setProtocol] = useState<Protocol>('tcp');
  const switching = runningLabel('firewall') !== undefined;
  // The field keeps the port until the rule is in: a refused or failed add can be mended and tried again.
  const allow = () => onAllow(port, protocol, () => setPort(''));
  return (
    <div className="card sec-firewall" data-testid="security-firewall">
      <div className="sec-fw-head">
        <h2 className="card-title">방화벽 (UFW)</h2>
        <span className={`badge ${ufw.active ? 'badge-green' : 'badge-red'}`} data-testid="security-ufw-state">
          {ufw.active ? '활성' : '비활성'}
        </span>
        <span className="spacer" />
        <button
          type="button"
          className={`btn btn-sm ${ufw.active ? 'btn-danger' : 'sec-btn-success'}`}
          disabled={switching}
          onClick={ufw.active ? onDisable : onEnable}
          data-testid="security-ufw-toggle"
        >
          {switching && <LoaderCircle size={13} className="spin" />}
          {ufw.active ? '비활성화' : '활성화'}
        </button>
      </div>
      <div className="sec-allow">
        <input
          className="input mono"
          placeholder="포트 (예: 80, 443)"
          value={port}
          onChange={(event) => setPort(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') allow();
          }}
          data-testid="security-port"
        />
        <select
          className="select"
          value={protocol}
          onChange={(event) => setProtocol(event.target.value as Protocol)}
          data-testid="security-protocol"
        >
          <option value="tcp">TCP</option>
          <option value="udp">UDP</option>
        </select>
        <button
          type="button"
          className="btn btn-sm btn-primary"
          onClick={allow}
          disabled={runningLabel('allow') !== undefined}
          data-testid="security-allow"
        >
          <Plus size={13} /> 허용
        </button>
      </div>
      {ufw.rules.length === 0 ? (
        <div className="sec-muted" data-testid="security-no-rules">
          방화벽 규칙이 없습니다
        </div>
      ) : (
        <ul className="sec-rules">
          {ufw.rules.map((rule) => (
            <li key={`${rule.number}:${rule.line}`} className="sec-rule" data-testid="security-rule">
              <span className="sec-rule-no">#{rule.number}</span>
              <span className="mono sec-rule-to">{rule.to}</span>
              <span className={`badge ${rule.action === 'ALLOW' ? 'badge-green' : 'badge-red'}`}>{rule.action}</span>
              <span className="sec-rule-from">{rule.from}</span>
              <span className="spacer" />
              <button
                type="button"
                className="btn btn-sm btn-icon btn-ghost sec-rule-delete"
                title="삭제"
                aria-label={`규칙 #${rule.number} 삭제`}
                disabled={runningLabel(`rule:${rule.number}`) !== undefined}
                onClick={() => onDelete(rule)}
              >
                <Trash2 size={13} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
