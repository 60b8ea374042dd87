// The Dashboard without a connected server: what the program does and the way in.
import { Activity, LayoutGrid, Plus, ShieldCheck, SquareTerminal } from 'lucide-react';
import type { ReactNode } from 'react';

const FEATURES: Array<{ icon: ReactNode; title: string; text: string }> = [
  { icon: <Activity size={18} />, title: '서버 모니터링', text: 'CPU, 메모리, 디스크 실시간 확인' },
  { icon: <SquareTerminal size={18} />, title: 'SSH 터미널', text: '앱에서 바로 명령어 실행' },
  { icon: <ShieldCheck size={18} />, title: '보안 관리', text: '방화벽, 포트, 계정 점검' },
];

export function Welcome({ hasServers, onAddServer }: { hasServers: boolean; onAddServer: () => void }) {
  return (
    <div className="dash-welcome" data-testid="dashboard-welcome">
      <div className="dash-welcome-logo" aria-hidden="true">
        <LayoutGrid size={30} strokeWidth={2.2} />
      </div>
      <h1 className="dash-welcome-title">Kovrane</h1>
      <p className="dash-welcome-lead">
        Linux 서버를 한 곳에서 모니터링하고 관리하세요.
        <br />
        SSH 연결부터 보안 점검까지, 직관적인 인터페이스로 제공합니다.
      </p>
      <div className="dash-features">
        {FEATURES.map((feature) => (
          <div className="dash-feature" key={feature.title}>
            <div className="dash-feature-icon">{feature.icon}</div>
            <div className="dash-feature-title">{feature.title}</div>
            <div className="dash-feature-text">{feature.text}</div>
          </div>
        ))}
      </div>
      <button type="button" className="btn btn-primary dash-welcome-add" onClick={onAddServer} data-testid="dashboard-add-server">
        <Plus size={16} />
        서버 추가
      </button>
      {hasServers && <p className="dash-welcome-hint">또는 사이드바에서 기존 서버를 선택하세요</p>}
    </div>
  );
}
