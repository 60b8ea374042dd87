// The page "terminal": one tab per shell session on a connected server, and
// the snippets panel beside them. Created once at start and kept for the
// whole run, so tabs and their scrollback survive page changes.
import '@xterm/xterm/css/xterm.css';
import './terminal.css';
import { SquareTerminal } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useStore } from '../store/appStore';
import { readStorage, writeStorage } from '../store/persistence';
import type { Snippet } from '../store/types';
import { schemeFor } from './colorSchemes';
import { NewTerminalMenu } from './NewTerminalMenu';
import { SnippetsPanel } from './SnippetsPanel';
import { snippetText } from './snippetList';
import { TerminalSettingsMenu } from './TerminalSettingsMenu';
import { TerminalTabBar, type OpenMenu } from './TerminalTabBar';
import { SNIP_EXEC_KEY, TERM_KEY, parseSnippetExec, parseTermPrefs, termPrefsText, type TermPrefs } from './terminalPrefs';
import { useTerminalTabs, widgetContainerId } from './useTerminalTabs';

export default function TerminalWorkspace({ visible }: { visible: boolean }) {
  const [prefs, setPrefs] = useState<TermPrefs>(() => parseTermPrefs(readStorage(TERM_KEY)));
  const [runMode, setRunMode] = useState(() => parseSnippetExec(readStorage(SNIP_EXEC_KEY)));
  const [panelVisible, setPanelVisible] = useState(true);
  const [menu, setMenu] = useState<OpenMenu>(null);
  const closeNewMenu = useCallback(() => setMenu((open) => (open === 'new' ? null : open)), []);
  const { tabs, activeId, setActiveId, openTab, closeTab, sendToActive } = useTerminalTabs(visible, prefs, closeNewMenu);

  const servers = useStore((state) => state.servers);
  const connectedIds = useStore((state) => state.connectedServers);
  const connected = useMemo(() => servers.filter((server) => connectedIds.has(server.id)), [servers, connectedIds]);
  const scheme = schemeFor(prefs.theme);

  const changePrefs = useCallback((next: TermPrefs) => {
    setPrefs(next);
    writeStorage(TERM_KEY, termPrefsText(next));
  }, []);

  const changeRunMode = useCallback((run: boolean) => {
    setRunMode(run);
    writeStorage(SNIP_EXEC_KEY, run ? 'true' : 'false');
  }, []);

  const sendSnippet = useCallback((snippet: Snippet) => sendToActive(snippetText(snippet, runMode)), [sendToActive, runMode]);

  // The menus close on a click outside any menu (their own buttons toggle them).
  useEffect(() => {
    if (menu === null) return;
    const closeOutside = (event: MouseEvent) => {
      if (!(event.target instanceof Element) || !event.target.closest('[data-term-menu]')) setMenu(null);
    };
    // Capture phase: the terminal widget may stop the event on its way up.
    document.addEventListener('mousedown', closeOutside, true);
    return () => document.removeEventListener('mousedown', closeOutside, true);
  }, [menu]);

  return (
    <div className="term-workspace" hidden={!visible} data-testid="terminal-workspace">
      <div className="term-main">
        <TerminalTabBar
          tabs={tabs}
          activeId={activeId}
          activeLook={{ background: scheme.background, color: scheme.foreground }}
          menu={menu}
          panelVisible={panelVisible}
          onActivate={setActiveId}
          onClose={closeTab}
          onToggleMenu={(which) => setMenu((current) => (current === which ? null : which))}
          onTogglePanel={() => setPanelVisible((shown) => !shown)}
        >
          {menu === 'new' && <NewTerminalMenu servers={connected} onOpen={openTab} />}
          {menu === 'settings' && <TerminalSettingsMenu prefs={prefs} runMode={runMode} onPrefs={changePrefs} onRunMode={changeRunMode} />}
        </TerminalTabBar>

        <div className="term-area" style={{ background: scheme.background }}>
          {tabs.map((tab) => (
            <div
              key={tab.id}
              id={widgetContainerId(tab.id)}
              className={`term-widget${tab.id === activeId ? ' active' : ''}`}
              data-testid="terminal-widget"
              data-session-id={tab.sessionId}
            />
          ))}
          {tabs.length === 0 && (
            <div className="term-empty" style={{ color: scheme.foreground }}>
              <SquareTerminal size={56} strokeWidth={1.2} className="term-empty-icon" />
              <div className="term-empty-title">터미널</div>
              <div className="term-empty-hint">+ 버튼으로 서버에 연결</div>
              {connected.length > 0 && (
                <div className="term-empty-servers">
                  {connected.map((server) => (
                    <button key={server.id} type="button" className="btn btn-sm" onClick={() => openTab(server.id)}>
                      {server.name}
                    </button>
                  ))}
                </div>
              )}
            </div>
          )}
        </div>
      </div>

      <SnippetsPanel
        hidden={!panelVisible}
        runMode={runMode}
        onToggleRunMode={() => changeRunMode(!runMode)}
        onClose={() => setPanelVisible(false)}
        onSend={sendSnippet}
      />
    </div>
  );
}
