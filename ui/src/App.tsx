// The frame the shell grows into: the collapsed sidebar rail and the main area.
export function App() {
  return (
    <div className="app" data-testid="app-root">
      <nav className="rail">
        <div className="rail-mark" title="사이드바 열기">
          <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
            <rect x="3" y="3" width="18" height="7" rx="2" />
            <rect x="3" y="14" width="18" height="7" rx="2" />
            <line x1="7" y1="6.5" x2="7.01" y2="6.5" />
            <line x1="7" y1="17.5" x2="7.01" y2="17.5" />
          </svg>
        </div>
      </nav>
      <main className="main" />
    </div>
  );
}
