// The removal card: what belongs to the site, each row with its facts and,
// where a guard refuses it, why; then the live log of the run.
import { LoaderCircle, Trash2, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { StepLog } from '../../components/StepLog';
import { allowed, canRun, type Item, type Offer, type Selection } from './removal';
import type { RemovalState } from './useSites';

interface RowProps {
  item: Item;
  label: string;
  detail: ReactNode;
  extra?: ReactNode;
  selection: Selection;
  offer: Offer;
  refusal?: string | null;
  indent?: boolean;
  onToggle(item: Item): void;
}

function ItemRow({ item, label, detail, extra, selection, offer, refusal, indent, onToggle }: RowProps) {
  const checked = selection[item];
  const enabled = checked || allowed(item, offer, selection);
  const classes = [
    'site-item',
    indent ? 'site-item-indent' : '',
    checked && item !== 'config' ? 'site-item-on' : '',
    enabled ? '' : 'site-item-off',
  ];
  return (
    <label className={classes.filter(Boolean).join(' ')} data-testid={`site-item-${item}`}>
      <input type="checkbox" checked={checked} disabled={!enabled} onChange={() => onToggle(item)} data-testid={`site-check-${item}`} />
      <span className="site-item-body">
        <b>{label}</b>
        <span className="mono site-item-detail">{detail}</span>
        {refusal && (
          <span className="site-item-refusal" data-testid={`site-refusal-${item}`}>
            {refusal}
          </span>
        )}
      </span>
      {extra && <span className="site-item-extra">{extra}</span>}
    </label>
  );
}

function certificateRefusal(offer: Offer, selection: Selection): string | null {
  if (!offer.ssl) return null;
  const users = selection.config ? offer.ssl.usersIfRemoved : offer.ssl.usersIfKept;
  if (users.length === 0) return null;
  if (offer.ssl.usersIfRemoved.length === 0) return `웹서버 설정과 함께만 지울 수 있습니다 (사용 중: ${users.join(', ')})`;
  return `다른 설정이 이 인증서를 사용 중입니다: ${users.join(', ')}`;
}

/** One row per thing the site has, in the run's order. */
function ItemList({
  offer,
  selection,
  site,
  onToggle,
}: {
  offer: Offer;
  selection: Selection;
  site: RemovalState['site'];
  onToggle(item: Item): void;
}) {
  const shared = { selection, offer, onToggle };
  return (
    <div className="site-items">
      <ItemRow
        item="config"
        label="웹서버 설정"
        detail={
          <>
            {site.files.join('\n')}
            {offer.config.trimmed.length > 0 && `\n공유 파일: 이 사이트의 블록만 지웁니다 (유지: ${offer.config.sharedWith.join(', ')})`}
          </>
        }
        refusal={offer.config.refusal}
        {...shared}
      />
      {offer.files && (
        <ItemRow
          item="files"
          label="웹 파일"
          detail={offer.files.path}
          extra={offer.files.size}
          refusal={offer.files.refusal}
          {...shared}
        />
      )}
      {offer.db && <ItemRow item="db" label="데이터베이스" detail={offer.db.name} extra={offer.db.size} {...shared} />}
      {offer.dbUser && (
        <ItemRow
          item="dbUser"
          label="DB 사용자"
          detail={`${offer.dbUser.name}@localhost`}
          refusal={offer.dbUser.refusal}
          indent
          {...shared}
        />
      )}
      {offer.ssl && (
        <ItemRow
          item="ssl"
          label="SSL 인증서"
          detail={offer.ssl.lineages.map((name) => `/etc/letsencrypt/live/${name}`).join('\n')}
          refusal={certificateRefusal(offer, selection)}
          {...shared}
        />
      )}
      {offer.sysUser && (
        <ItemRow
          item="sysUser"
          label="시스템 사용자"
          detail={`${offer.sysUser.name} ${offer.sysUser.siteCount > 1 ? `(이 사용자의 사이트 ${offer.sysUser.siteCount}개 중 1개)` : '(이 사이트 전용)'}`}
          extra={offer.sysUser.siteCount > 1 ? <span className="site-item-warn">다른 사이트 영향</span> : undefined}
          refusal={offer.sysUser.refusal}
          {...shared}
        />
      )}
    </div>
  );
}

interface Props {
  removal: RemovalState;
  removing: boolean;
  onToggle(item: Item | 'all'): void;
  onRemove(): void;
  onClose(): void;
}

export function RemovalCard({ removal, removing, onToggle, onRemove, onClose }: Props) {
  const { site, offer, selection, log } = removal;
  const done = removal.ended && log.some((line) => line.text.includes('🎉'));
  return (
    <section className="card site-removal" data-testid="site-removal">
      <div className="panel-head">
        <Trash2 size={15} className="site-removal-icon" />
        <h2 className="card-title">"{site.domain}" 삭제</h2>
        <span className="spacer" />
        <button
          type="button"
          className="btn btn-sm btn-icon btn-ghost"
          title="닫기"
          aria-label="닫기"
          disabled={removing}
          onClick={onClose}
          data-testid="site-removal-close"
        >
          <X size={14} />
        </button>
      </div>
      {removal.loading && (
        <div className="site-removal-wait" data-testid="site-removal-wait">
          <LoaderCircle size={14} className="spin" /> 삭제 정보 확인중...
        </div>
      )}
      {!removal.loading && removal.error && <div className="notice notice-error">삭제 정보 확인 실패: {removal.error}</div>}
      {offer && log.length === 0 && (
        <>
          <div className="site-removal-ask">삭제할 항목을 선택하세요:</div>
          <ItemList offer={offer} selection={selection} site={removal.site} onToggle={onToggle} />
          {offer.dbError && <div className="site-removal-note">데이터베이스를 확인하지 못했습니다: {offer.dbError}</div>}
          <div className="site-removal-actions">
            <button
              type="button"
              className="btn btn-danger"
              disabled={removing || !canRun(selection)}
              onClick={onRemove}
              data-testid="site-remove-run"
            >
              선택 항목 삭제
            </button>
            <button type="button" className="btn" disabled={removing} onClick={() => onToggle('all')} data-testid="site-remove-all">
              전체 선택
            </button>
            <button type="button" className="btn btn-ghost" disabled={removing} onClick={onClose}>
              취소
            </button>
          </div>
        </>
      )}
      {log.length > 0 && <StepLog lines={log} marks={false} testId="site-removal-log" />}
      {done && (
        <div className="site-removal-actions">
          <button type="button" className="btn" onClick={onClose} data-testid="site-removal-done">
            닫기
          </button>
        </div>
      )}
    </section>
  );
}
