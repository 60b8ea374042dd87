// The frame of the UI: the sidebar and a main area of two layers, the
// terminal workspace (kept for the whole run) and the current page.
import { Suspense, useMemo, useState } from 'react';
import { invoke } from '../bridge/transport';
import { NoticeHost } from '../components/NoticeHost';
import { QuestionHost } from '../components/QuestionHost';
import { alert } from '../components/questions';
import { ServerScope } from '../lib/runners/pageScope';
import { fetchServerStatus } from '../lib/runners/serverStatus';
import { secretsLoaded, useStore } from '../store/appStore';
import { createConnectFlow } from './connectFlow';
import { TerminalWorkspace, isServerBound, pageComponent } from './pageTable';
import { Sidebar } from './Sidebar';

function Loading() {
  return <div className="placeholder">로딩 중...</div>;
}

export function Shell() {
  const currentPage = useStore((state) => state.currentPage);
  const activeServerId = useStore((state) => state.activeServerId);
  const language = useStore((state) => state.settings.language) || 'ko';
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const flow = useMemo(
    () =>
      createConnectFlow({
        store: useStore,
        invoke,
        fetchStatus: fetchServerStatus,
        alert,
        secretsLoaded,
        onPendingChange: setPending,
      }),
    [],
  );
  const showTerminal = currentPage === 'terminal' && TerminalWorkspace !== null;
  const Page = showTerminal ? null : pageComponent(currentPage);
  const pageKey = currentPage === 'edit-server' ? 'add-server' : currentPage;

  return (
    <div className="shell" data-testid="app-root">
      <Sidebar pending={pending} onConnect={(id) => void flow.connect(id)} onDisconnect={(id) => void flow.disconnect(id)} />
      <main className="main-area" data-testid="main-area">
        {TerminalWorkspace && (
          <div className="main-layer" hidden={!showTerminal}>
            <Suspense fallback={showTerminal ? <Loading /> : null}>
              <TerminalWorkspace visible={showTerminal} />
            </Suspense>
          </div>
        )}
        {Page && (
          <div className="main-layer" key={pageKey}>
            <Suspense fallback={<Loading />}>
              <ServerScope page={pageKey} serverBound={isServerBound(pageKey)}>
                {/* The page table makes each page's component once and hands out that same one. */}
                {/* eslint-disable-next-line react-hooks/static-components */}
                <Page />
              </ServerScope>
            </Suspense>
          </div>
        )}
      </main>
      <NoticeHost serverId={activeServerId} />
      <QuestionHost language={language} />
    </div>
  );
}
