// What a page keeps belongs to one server. The shell draws the current page
// inside a ServerScope: a page bound to servers is drawn afresh whenever the
// active server changes, so a form, an editor or an inline question opened
// for one server is gone after a switch and can never act on the next one;
// the program's questions asked for a server are withdrawn once it is no
// longer the active, connected one (or the page goes). What must outlive the
// redraw (actions still running, how they end) is kept by the page's scope
// name, which the hooks read here.
import { createContext, Fragment, useContext, useEffect, type ReactNode } from 'react';
import { withdrawQuestions } from '../../components/questions';
import { useStore } from '../../store/appStore';
import { isActiveAndConnected } from './activeServer';

const PageScope = createContext<string | null>(null);

/** The name of the page a hook serves, or null outside a ServerScope (each hook keeps its own then). */
export function usePageScope(): string | null {
  return useContext(PageScope);
}

export function ServerScope({ page, serverBound, children }: { page: string; serverBound: boolean; children: ReactNode }) {
  const serverId = useStore((state) => state.activeServerId);
  const connectedServers = useStore((state) => state.connectedServers);
  useEffect(() => withdrawQuestions(isActiveAndConnected), [serverId, connectedServers]);
  useEffect(() => () => withdrawQuestions(() => false), []);
  return (
    <PageScope.Provider value={page}>
      <Fragment key={serverBound ? `server:${serverId ?? ''}` : 'any'}>{children}</Fragment>
    </PageScope.Provider>
  );
}
