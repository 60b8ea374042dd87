// The workspace's tabs and the session behind each: opening, closing, the
// automatic tab, restyling, refitting and focus, and closing every session
// when the UI ends.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { newId } from '../lib/pure/format';
import { useStore } from '../store/appStore';
import type { ServerRecord } from '../store/types';
import { activeAfterClose, automaticTabServer } from './tabRules';
import type { TermPrefs } from './terminalPrefs';
import { TerminalSession } from './terminalRunner';

export interface TerminalTab {
  id: string;
  serverId: string;
  serverName: string;
  sessionId: string;
  disconnected: boolean;
}

const WIDGET_DELAY_MS = 50;
const SETTLE_DELAYS_MS = [50, 150, 300, 500];

/** The id of the element that holds a tab's widget. */
export function widgetContainerId(tabId: string): string {
  return `term-${tabId}`;
}

/** `onTabOpened` runs for every new tab, whoever opened it (the menu closes then). */
export function useTerminalTabs(visible: boolean, prefs: TermPrefs, onTabOpened: () => void) {
  const [tabs, setTabs] = useState<TerminalTab[]>([]);
  const [activeId, setActiveId] = useState<string | null>(null);
  // The tab list as of the last change, read by timers and by effects that
  // may run again before React has drawn the change.
  const tabsRef = useRef<TerminalTab[]>([]);
  const sessions = useRef(new Map<string, TerminalSession>());
  const prefsRef = useRef(prefs);
  const visibleRef = useRef(visible);
  const onTabOpenedRef = useRef(onTabOpened);
  useLayoutEffect(() => {
    prefsRef.current = prefs;
    visibleRef.current = visible;
    onTabOpenedRef.current = onTabOpened;
  });

  const commit = useCallback((next: TerminalTab[]) => {
    tabsRef.current = next;
    setTabs(next);
  }, []);

  const markDisconnected = useCallback(
    (tabId: string) => {
      if (!tabsRef.current.some((tab) => tab.id === tabId && !tab.disconnected)) return;
      commit(tabsRef.current.map((tab) => (tab.id === tabId ? { ...tab, disconnected: true } : tab)));
    },
    [commit],
  );

  const startSession = useCallback(
    (tab: TerminalTab, server: ServerRecord) => {
      const container = document.getElementById(widgetContainerId(tab.id));
      if (!container || !tabsRef.current.some((entry) => entry.id === tab.id)) return;
      const session = new TerminalSession(container, tab.sessionId, prefsRef.current, () => markDisconnected(tab.id));
      sessions.current.set(tab.id, session);
      void session.open(server);
    },
    [markDisconnected],
  );

  const openTab = useCallback(
    (serverId: string) => {
      const server = useStore.getState().servers.find((entry) => entry.id === serverId);
      if (!server) return;
      const tab: TerminalTab = {
        id: newId(),
        serverId,
        serverName: server.name,
        sessionId: `pty-${newId()}`,
        disconnected: false,
      };
      commit([...tabsRef.current, tab]);
      setActiveId(tab.id);
      onTabOpenedRef.current();
      // The container is drawn with the next render.
      window.setTimeout(() => startSession(tab, server), WIDGET_DELAY_MS);
    },
    [commit, startSession],
  );

  const closeTab = useCallback(
    (tabId: string) => {
      sessions.current.get(tabId)?.dispose();
      sessions.current.delete(tabId);
      const ids = tabsRef.current.map((tab) => tab.id);
      commit(tabsRef.current.filter((tab) => tab.id !== tabId));
      setActiveId((active) => activeAfterClose(ids, tabId, active));
    },
    [commit],
  );

  /** Text into the active tab's session; nothing without an open session. */
  const sendToActive = useCallback(
    (text: string) => {
      const session = activeId === null ? undefined : sessions.current.get(activeId);
      if (!session?.isOpen) return;
      session.sendText(text);
      session.focus();
    },
    [activeId],
  );

  // The automatic tab.
  const activeServerId = useStore((state) => state.activeServerId);
  const connectedServers = useStore((state) => state.connectedServers);
  useEffect(() => {
    const serverId = automaticTabServer({
      pageShown: visible,
      tabCount: tabsRef.current.length,
      activeServerId,
      connectedServers,
    });
    if (serverId !== null) openTab(serverId);
  }, [visible, activeServerId, connectedServers, tabs.length, openTab]);

  // Font, size and scheme apply to every open widget at once.
  useEffect(() => {
    for (const session of sessions.current.values()) session.applyPrefs(prefs);
  }, [prefs]);

  // Layout settles in steps after the page appears or another tab comes to
  // the front; refit and focus until it has.
  useEffect(() => {
    if (!visible) return;
    const timers = SETTLE_DELAYS_MS.map((delay) =>
      window.setTimeout(() => {
        for (const session of sessions.current.values()) session.refit();
        if (activeId !== null) sessions.current.get(activeId)?.focus();
      }, delay),
    );
    return () => timers.forEach((timer) => window.clearTimeout(timer));
  }, [visible, activeId]);

  useEffect(() => {
    if (activeId === null) return;
    const timer = window.setTimeout(() => {
      const session = sessions.current.get(activeId);
      session?.refit();
      if (visibleRef.current) session?.focus();
    }, WIDGET_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [activeId]);

  // Every session closes with the UI.
  useEffect(() => {
    const map = sessions.current;
    const closeAll = () => {
      for (const session of map.values()) session.dispose();
      map.clear();
    };
    window.addEventListener('pagehide', closeAll);
    window.addEventListener('beforeunload', closeAll);
    return () => {
      window.removeEventListener('pagehide', closeAll);
      window.removeEventListener('beforeunload', closeAll);
      closeAll();
    };
  }, []);

  return { tabs, activeId, setActiveId, openTab, closeTab, sendToActive };
}
