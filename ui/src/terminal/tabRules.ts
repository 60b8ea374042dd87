// When the workspace opens a tab by itself, and which tab is active after a close.

export interface AutoTabState {
  pageShown: boolean;
  tabCount: number;
  activeServerId: string | null;
  connectedServers: ReadonlySet<string>;
}

/** A tab for the active server whenever the page is shown, it has no tab and that server is connected. */
export function automaticTabServer({ pageShown, tabCount, activeServerId, connectedServers }: AutoTabState): string | null {
  if (!pageShown || tabCount > 0 || activeServerId === null) return null;
  return connectedServers.has(activeServerId) ? activeServerId : null;
}

/** Closing the active tab activates the last remaining one (or none); closing another keeps the active one. */
export function activeAfterClose(tabIds: readonly string[], closedId: string, activeId: string | null): string | null {
  const remaining = tabIds.filter((id) => id !== closedId);
  if (activeId !== closedId) return activeId;
  return remaining.length > 0 ? remaining[remaining.length - 1] : null;
}
