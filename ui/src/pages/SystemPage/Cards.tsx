// The six cards of the System page.
import { AlertTriangle, Check, Pencil, Power, RotateCcw, X } from 'lucide-react';
import { useState } from 'react';
import { IconButton } from '../../components/IconButton';
import { InlineConfirm } from '../../components/InlineConfirm';
import { JobProgress } from '../../components/JobProgress';
import { Panel } from '../../components/Panel';
import { Switch } from '../../components/Switch';
import type { Overview } from './parse';
import { LOADING, Row } from './Row';
import type { useSystem } from './useSystem';
import { ZONES, canonicalZone, isOfferedZone } from './zones';
import { AUTO_ON_TASK, UPDATE_TASK, UPGRADE_TASK } from './commands';

type System = ReturnType<typeof useSystem>;

function Card({ title, children, testId }: { title: string; children: React.ReactNode; testId: string }) {
  return (
    <Panel title={title} className="sys-card" testId={testId}>
      {children}
    </Panel>
  );
}

export function HostCard({ system, overview }: { system: System; overview: Overview | null }) {
  const [editing, setEditing] = useState(false);
  const [name, setName] = useState('');
  const save = () => {
    if (name.trim()) system.setHostname(name, () => setEditing(false));
  };
  if (!overview)
    return (
      <Card title="호스트 정보" testId="sys-host">
        <div className="sys-loading">{LOADING}</div>
      </Card>
    );
  return (
    <Card title="호스트 정보" testId="sys-host">
      <Row label="호스트명">
        {editing ? (
          <span className="sys-inline">
            <input
              className="input mono"
              placeholder="새 호스트명"
              value={name}
              autoFocus
              onChange={(event) => setName(event.target.value)}
              onKeyDown={(event) => event.key === 'Enter' && save()}
              data-testid="sys-hostname-input"
            />
            <IconButton
              title="저장"
              className="btn-primary"
              onClick={save}
              disabled={system.running('hostname')}
              testId="sys-hostname-save"
            >
              <Check size={14} />
            </IconButton>
            <IconButton title="취소" onClick={() => setEditing(false)}>
              <X size={14} />
            </IconButton>
          </span>
        ) : (
          <span className="sys-inline">
            <span className="mono" data-testid="sys-hostname">
              {overview.hostname}
            </span>
            <IconButton
              title="호스트명 편집"
              onClick={() => {
                setName(overview.hostname);
                setEditing(true);
              }}
              testId="sys-hostname-edit"
            >
              <Pencil size={13} />
            </IconButton>
          </span>
        )}
      </Row>
      <Row label="IP 주소">{overview.ip}</Row>
      <Row label="운영체제">{overview.os}</Row>
      <Row label="커널">{overview.kernel}</Row>
      <Row label="아키텍처">
        <span className="badge">{overview.arch}</span>
      </Row>
    </Card>
  );
}

export function TimeCard({ system, overview }: { system: System; overview: Overview | null }) {
  const current = overview ? canonicalZone(overview.timezone) : '';
  const [chosen, setChosen] = useState<{ zone: string; base: string } | null>(null);
  // A choice made for another current zone no longer holds.
  const zone = chosen && chosen.base === current ? chosen.zone : current;
  if (!overview)
    return (
      <Card title="시간 설정" testId="sys-time">
        <div className="sys-loading">{LOADING}</div>
      </Card>
    );
  return (
    <Card title="시간 설정" testId="sys-time">
      <Row label="서버 시간">
        <span className="mono" data-testid="sys-time-now">
          {overview.serverTime}
        </span>
      </Row>
      <Row label="시간대" hint={`현재: ${overview.timezone}`}>
        <span className="sys-inline">
          <select
            className="select"
            value={zone}
            onChange={(event) => setChosen({ zone: event.target.value, base: current })}
            data-testid="sys-timezone"
          >
            {!isOfferedZone(current) && <option value={current}>{overview.timezone}</option>}
            {ZONES.map((choice) => (
              <option key={choice.label} value={choice.zone}>
                {choice.label}
              </option>
            ))}
          </select>
          {zone !== current && (
            <button
              type="button"
              className="btn btn-sm btn-primary"
              disabled={system.running('timezone')}
              onClick={() => system.setTimezone(zone)}
              data-testid="sys-timezone-apply"
            >
              적용
            </button>
          )}
        </span>
      </Row>
      <Row label="NTP 동기화" hint={overview.ntpSynced ? '동기화됨' : '미동기화'}>
        <span className="sys-inline">
          <span className={`badge ${overview.ntpSynced ? 'badge-green' : ''}`}>{overview.ntpSynced ? '동기화' : '미동기화'}</span>
          <Switch on={overview.ntpEnabled} label="NTP 동기화" disabled={system.running('ntp')} onChange={system.setNtp} testId="sys-ntp" />
        </span>
      </Row>
    </Card>
  );
}

export function NetworkCard({ system, overview }: { system: System; overview: Overview | null }) {
  const [dns, setDns] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const [hostsText, setHostsText] = useState('');
  const hosts = system.hosts;
  if (!overview)
    return (
      <Card title="네트워크" testId="sys-network">
        <div className="sys-loading">{LOADING}</div>
      </Card>
    );
  const dnsText = dns ?? overview.dns.join(', ');
  return (
    <Card title="네트워크" testId="sys-network">
      <Row label="공인 IP">
        <span className="mono" data-testid="sys-public-ip">
          {system.publicIp}
        </span>
      </Row>
      <Row label="내부 IP">
        <span className="mono">{overview.internalIp}</span>
      </Row>
      <Row label="게이트웨이">
        <span className="mono">{overview.gateway}</span>
      </Row>
      <Row label="DNS 서버" hint="쉼표로 구분">
        <span className="sys-inline">
          <input
            className="input mono"
            placeholder="8.8.8.8, 1.1.1.1"
            value={dnsText}
            onChange={(event) => setDns(event.target.value)}
            data-testid="sys-dns"
          />
          <button
            type="button"
            className="btn btn-sm btn-primary"
            disabled={system.running('dns')}
            onClick={() => system.setDns(dnsText, () => setDns(null))}
            data-testid="sys-dns-apply"
          >
            적용
          </button>
        </span>
      </Row>
      <div className="sys-hosts">
        <div className="sys-hosts-head">
          <span>/etc/hosts</span>
          <button
            type="button"
            className="btn btn-sm"
            // Only a text read in full can be edited and saved back.
            disabled={!hosts?.ok}
            title={hosts && !hosts.ok ? hosts.reason : undefined}
            onClick={() => {
              if (!editing && hosts?.ok) setHostsText(hosts.text);
              setEditing(!editing);
            }}
            data-testid="sys-hosts-edit"
          >
            {editing ? '취소' : '편집'}
          </button>
        </div>
        {editing ? (
          <>
            <textarea
              className="input mono sys-hosts-editor"
              value={hostsText}
              onChange={(event) => setHostsText(event.target.value)}
              spellCheck={false}
              data-testid="sys-hosts-text"
            />
            <div className="sys-hosts-save">
              <button
                type="button"
                className="btn btn-sm btn-primary"
                disabled={system.running('hosts')}
                onClick={() => system.saveHosts(hostsText, () => setEditing(false))}
                data-testid="sys-hosts-save"
              >
                저장
              </button>
            </div>
          </>
        ) : (
          <pre className="sys-hosts-view mono scroll-thin" data-testid="sys-hosts-view">
            {hosts === null ? LOADING : hosts.ok ? hosts.text.trim() || '(비어 있음)' : hosts.reason}
          </pre>
        )}
      </div>
    </Card>
  );
}

export function SwapCard({ system, overview }: { system: System; overview: Overview | null }) {
  const [size, setSize] = useState('2');
  if (!overview)
    return (
      <Card title="스왑 메모리" testId="sys-swap">
        <div className="sys-loading">{LOADING}</div>
      </Card>
    );
  const { totalMb, usedMb, swapOn } = overview.swap;
  const percent = totalMb > 0 ? (usedMb / totalMb) * 100 : 0;
  return (
    <Card title="스왑 메모리" testId="sys-swap">
      <Row label="현재 스왑">
        <span className="sys-inline" data-testid="sys-swap-state">
          <span className={`badge ${swapOn ? 'badge-green' : ''}`}>{swapOn ? '활성' : '비활성'}</span>
          {swapOn ? (
            <span className="mono">
              {usedMb}MB / {totalMb}MB
            </span>
          ) : (
            <span>없음</span>
          )}
        </span>
      </Row>
      {swapOn && (
        <div className="sys-swap-usage">
          <div className="sys-bar">
            <div className="sys-bar-fill" style={{ width: `${Math.min(100, percent)}%` }} />
          </div>
          <span className="sys-hint">사용률: {percent.toFixed(1)}%</span>
        </div>
      )}
      <Row label="스왑 on/off">
        <Switch on={swapOn} label="스왑 on/off" disabled={system.running('swap')} onChange={system.setSwap} testId="sys-swap-switch" />
      </Row>
      <Row label="스왑 생성/재설정" hint="기존 스왑을 교체합니다">
        <span className="sys-inline">
          <input
            className="input sys-number"
            type="number"
            min={1}
            max={64}
            value={size}
            onChange={(event) => setSize(event.target.value)}
            data-testid="sys-swap-size"
          />
          <span>GB</span>
          <button
            type="button"
            className="btn btn-sm btn-primary"
            disabled={system.running('swap')}
            onClick={() => system.createSwap(size)}
            data-testid="sys-swap-create"
          >
            생성
          </button>
        </span>
      </Row>
    </Card>
  );
}

export function PowerCard({ system, overview }: { system: System; overview: Overview | null }) {
  const busy = system.running('power');
  return (
    <Card title="전원 관리" testId="sys-power">
      <Row label="마지막 부팅">
        <span className="mono" data-testid="sys-last-boot">
          {overview ? overview.lastBoot : LOADING}
        </span>
      </Row>
      <div className="sys-power-buttons">
        <InlineConfirm
          label={
            <>
              <RotateCcw size={13} /> 재부팅
            </>
          }
          question="정말 재부팅?"
          icon={<AlertTriangle size={15} />}
          danger
          disabled={busy}
          buttonClassName="btn btn-sm sys-outline-danger"
          className="sys-danger-confirm"
          onConfirm={system.reboot}
          testId="sys-reboot"
          confirmTestId="sys-reboot-confirm"
        />
        <InlineConfirm
          label={
            <>
              <Power size={13} /> 시스템 종료
            </>
          }
          question="정말 종료?"
          icon={<AlertTriangle size={15} />}
          danger
          disabled={busy}
          className="sys-danger-confirm"
          onConfirm={system.shutdown}
          testId="sys-shutdown"
          confirmTestId="sys-shutdown-confirm"
        />
      </div>
    </Card>
  );
}

const JOB_TITLES = { [UPDATE_TASK]: '업데이트 확인', [UPGRADE_TASK]: '시스템 업그레이드', [AUTO_ON_TASK]: '자동 업데이트 설치' } as const;

export function UpdatesCard({ system, overview }: { system: System; overview: Overview | null }) {
  const upgrading = system.running(UPGRADE_TASK);
  const anyJob = upgrading || system.running(UPDATE_TASK) || system.running(AUTO_ON_TASK);
  if (!overview)
    return (
      <Card title="보안 업데이트" testId="sys-updates">
        <div className="sys-loading">{LOADING}</div>
      </Card>
    );
  const count = overview.upgradableCount;
  return (
    <Card title="보안 업데이트" testId="sys-updates">
      <Row label="업데이트 가능">
        <span className="sys-inline">
          {system.updateCheckFailed ? (
            <span className="badge badge-red" data-testid="sys-upgradable">
              확인 실패
            </span>
          ) : (
            <span className={`badge ${count > 0 ? 'badge-yellow' : 'badge-green'}`} data-testid="sys-upgradable">
              {count > 0 ? `${count}개 패키지` : '최신 상태'}
            </span>
          )}
          <button type="button" className="btn btn-sm" disabled={anyJob} onClick={system.updateLists} data-testid="sys-update-check">
            <RotateCcw size={13} /> 확인
          </button>
        </span>
      </Row>
      <Row label="시스템 업그레이드" hint="apt update && apt upgrade -y">
        <button type="button" className="btn btn-sm btn-primary" disabled={anyJob} onClick={system.upgrade} data-testid="sys-upgrade">
          {upgrading ? '진행 중...' : '업그레이드'}
        </button>
      </Row>
      <Row label="자동 업데이트" hint="unattended-upgrades">
        <span className="sys-inline">
          <span className={`badge ${overview.autoUpdateEnabled ? 'badge-green' : ''}`}>
            {overview.autoUpdateEnabled ? '활성' : '비활성'}
          </span>
          <Switch
            on={overview.autoUpdateEnabled}
            label="자동 업데이트"
            disabled={anyJob || system.running('auto')}
            onChange={system.setAutoUpdate}
            testId="sys-auto"
          />
        </span>
      </Row>
      {system.job && (
        <JobProgress
          title={JOB_TITLES[system.job.task]}
          status={system.job.status}
          tail={system.job.tail.slice(-60)}
          error={system.job.error}
          testId="sys-job"
        />
      )}
    </Card>
  );
}
