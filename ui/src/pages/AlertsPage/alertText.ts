// How the Alerts page words alerts and rules.
import { ALERT_KIND_LABELS, type AlertRecord, type AlertRule } from '../../lib/pure/history';

function valueText(kind: string, value: number): string {
  if (kind === 'cpu' || kind === 'memory' || kind === 'disk') return `${value.toFixed(1)}%`;
  if (kind === 'load') return value.toFixed(2);
  if (kind === 'security_updates') return `${value}개`;
  return '';
}

/** "디스크 사용률 (/srv) 95.0%" */
export function alertTitle(alert: Pick<AlertRecord, 'kind' | 'subject' | 'value'>): string {
  const label = ALERT_KIND_LABELS[alert.kind] ?? alert.kind;
  const subject = alert.subject ? ` (${alert.subject})` : '';
  const value = valueText(alert.kind, alert.value);
  return `${label}${subject}${value ? ` ${value}` : ''}`;
}

/** "디스크 사용률 ≥ 90% · 5분 동안" */
export function ruleText(rule: Pick<AlertRule, 'kind' | 'subject' | 'threshold' | 'duration'>): string {
  const label = ALERT_KIND_LABELS[rule.kind] ?? rule.kind;
  const subject = rule.subject ? ` (${rule.subject})` : '';
  // A rule without a duration acts on the first sample that crosses the line.
  const lasting =
    rule.duration === 0 ? '' : ` · ${rule.duration >= 60 ? `${Math.round(rule.duration / 60)}분` : `${rule.duration}초`} 동안`;
  if (rule.kind === 'unreachable') return `${label}${lasting}`;
  if (rule.kind === 'unit_failed') return `${label}${subject}`;
  if (rule.kind === 'security_updates') return `${label} · ${rule.threshold}일 넘게`;
  const unit = rule.kind === 'load' ? '' : '%';
  return `${label}${subject} ≥ ${rule.threshold}${unit}${lasting}`;
}

/** Local date and time of a unix time in seconds. */
export function timeText(seconds: number): string {
  const date = new Date(seconds * 1000);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** The fields a rule of `kind` uses, each by its label; absent: not used. */
export function ruleFields(kind: string): { threshold?: string; duration: boolean; subject?: string } {
  switch (kind) {
    case 'cpu':
    case 'memory':
      return { threshold: '임계값(%)', duration: true };
    case 'disk':
      return { threshold: '임계값(%)', duration: true, subject: '마운트 지점' };
    case 'load':
      return { threshold: '코어당 부하', duration: true };
    case 'unit_failed':
      return { duration: false, subject: '유닛' };
    case 'security_updates':
      return { threshold: '대기 일수', duration: false };
    default:
      return { duration: true };
  }
}
