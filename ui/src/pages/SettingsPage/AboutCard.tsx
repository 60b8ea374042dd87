// Who makes the program and what it is.
import { APP_NAME } from '../../appIdentity';
import { ExternalLink, Globe } from 'lucide-react';

const PRODUCT = APP_NAME;
const VERSION = 'v1.1.0';
const WEB_SITE = 'https://kovrane.dev';

const DESCRIPTION =
  'SSH 기반 서버 모니터링, 터미널, 웹사이트 관리, 보안 감사, 사용자 관리, 데이터베이스, 파일 관리를 하나의 데스크톱 앱에서 제공합니다. ' +
  '네이티브 C++ 코어가 SSH 연결을 맡고, React 화면이 Qt 웹 뷰 안에서 동작합니다.';

const MAKER_FACTS = [
  { caption: '개발', value: `${APP_NAME} 팀` },
  { caption: '이메일', value: 'team@kovrane.dev' },
  { caption: '기술 스택', value: 'C++ · libssh2 · Qt · React' },
];

export function AboutCard() {
  return (
    <div className="set-about" data-testid="about-card">
      <div className="set-about-head">
        <div className="set-about-mark" aria-hidden="true">
          <Globe size={26} strokeWidth={1.8} />
        </div>
        <div>
          <div className="set-about-name">{PRODUCT}</div>
          <div className="set-about-tagline">Linux 서버 통합 관리 플랫폼</div>
          <span className="badge set-about-version">{VERSION}</span>
        </div>
      </div>
      <p className="set-about-text">{DESCRIPTION}</p>
      <div className="set-about-facts">
        {MAKER_FACTS.map((fact) => (
          <div key={fact.caption} className="set-about-fact">
            <div className="set-about-fact-caption">{fact.caption}</div>
            <div className="set-about-fact-value">{fact.value}</div>
          </div>
        ))}
      </div>
      <a className="set-about-link" href={WEB_SITE} target="_blank" rel="noopener">
        <ExternalLink size={13} />
        kovrane.dev
      </a>
      <div className="set-about-footer">© 2026 {APP_NAME} 팀</div>
    </div>
  );
}
