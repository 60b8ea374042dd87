// The check-up cards and fail2ban's banned addresses.
import { CheckCircle2, LoaderCircle, ShieldAlert, TriangleAlert } from 'lucide-react';
import type { CheckStatus } from './checks';
import type { SecurityData } from './parse';
import type { SecurityAction } from './useSecurity';

const BADGE: Record<CheckStatus, typeof CheckCircle2> = { good: CheckCircle2, warn: TriangleAlert, danger: TriangleAlert };

interface Props {
  data: SecurityData;
  loading: boolean;
  /** Why the last read failed. */
  error: string | null;
  runningLabel(key?: string): SecurityAction | undefined;
  onUnban(ip: string): void;
}

export function OverviewTab({ data, loading, error, runningLabel, onUnban }: Props) {
  if (data.items.length === 0 && error && !loading) {
    return (
      <div className="sec-loading sec-failed" data-testid="security-failed">
        <ShieldAlert size={16} /> 보안 점검 실패: {error}
      </div>
    );
  }
  if (data.items.length === 0) {
    return (
      <div className="sec-loading" data-testid="security-checking">
        {loading ? <LoaderCircle size={16} className="spin" /> : <ShieldAlert size={16} />} 보안 점검중...
      </div>
    );
  }
  return (
    <div className="sec-grid" data-testid="security-overview">
      {data.items.map((item) => {
        const Icon = BADGE[item.status];
        return (
          <div key={item.label} className={`card sec-check sec-${item.status}`} data-testid="security-check" data-status={item.status}>
            <span className="sec-check-badge">
              <Icon size={18} />
            </span>
            <div className="sec-check-text">
              <div className="sec-check-label">{item.label}</div>
              <div className="sec-check-detail">{item.detail}</div>
            </div>
          </div>
        );
      })}
      <div className="card sec-wide" data-testid="security-banned">
        <h2 className="card-title">Fail2ban 차단 IP ({data.banned.length})</h2>
        {data.banned.length === 0 ? (
          <div className="sec-muted">차단된 IP 없음</div>
        ) : (
          <div className="sec-chips">
            {data.banned.map((ip) => (
              <span key={ip} className="sec-chip" data-testid="security-banned-ip">
                <span className="mono">{ip}</span>
                <button
                  type="button"
                  className="btn btn-sm sec-unban"
                  disabled={runningLabel(`unban:${ip}`) !== undefined}
                  onClick={() => onUnban(ip)}
                  aria-label={`${ip} 해제`}
                >
                  해제
                </button>
              </span>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
