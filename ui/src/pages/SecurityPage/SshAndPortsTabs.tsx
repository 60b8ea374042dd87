// sshd's settings against the recommended values, and the listening TCP ports.
import { CheckCircle2, TriangleAlert } from 'lucide-react';
import { SSH_ROWS } from './checks';
import type { ListeningPort, SshSettings } from './parse';

export function SshTab({ ssh }: { ssh: SshSettings | null }) {
  if (!ssh) return null;
  return (
    <div className="card" data-testid="security-ssh">
      <h2 className="card-title">SSH 설정 (/etc/ssh/sshd_config)</h2>
      <table className="table sec-table">
        <thead>
          <tr>
            <th>설정</th>
            <th>값</th>
            <th>권장</th>
            <th>상태</th>
          </tr>
        </thead>
        <tbody>
          {SSH_ROWS.map((row) => {
            const value = ssh[row.key];
            const ok = row.satisfied(value);
            return (
              <tr key={row.key} data-testid="security-ssh-row" data-setting={row.setting} data-ok={ok}>
                <td>
                  <div className="mono">{row.setting}</div>
                  <div className="sec-muted">{row.caption}</div>
                </td>
                <td className="mono">{value}</td>
                <td className="mono">{row.recommended}</td>
                <td>{ok ? <CheckCircle2 size={16} className="sec-ok" /> : <TriangleAlert size={16} className="sec-warn-icon" />}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

export function PortsTab({ ports }: { ports: readonly ListeningPort[] }) {
  return (
    <div className="card" data-testid="security-ports">
      <h2 className="card-title">열린 포트 ({ports.length})</h2>
      {ports.length === 0 ? (
        <div className="sec-muted">열린 포트 정보 없음</div>
      ) : (
        <table className="table sec-table">
          <thead>
            <tr>
              <th>포트</th>
              <th>프로토콜</th>
              <th>프로세스</th>
              <th>주소</th>
            </tr>
          </thead>
          <tbody>
            {ports.map((entry, index) => (
              <tr key={`${entry.address}:${entry.port}:${index}`} data-testid="security-port-row">
                <td className="mono sec-port">{entry.port}</td>
                <td>{entry.protocol}</td>
                <td>{entry.process}</td>
                <td className="mono">{entry.address || '*'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
