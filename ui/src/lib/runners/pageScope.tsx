// What a page keeps belongs to one server. The shell draws the current page
// inside a ServerScope: a page bound to servers is drawn afresh whenever the
// active server changes, so a form, an editor or a question opened for one
// server is gone after a switch and can never act on the next one. What must
// outlive the redraw (actions still running, how they end) is kept by the
// page's scope name, which the hooks read here.
import { createContext, Fragment, useContext, type ReactNode } from 'react';
import { useStore } from '../../store/appStore';

const PageScope = createContext<string | null>(null);

/** The name of the page a hook serves, or null outside a ServerScope (each hook keeps its own then). */
export function usePageScope(): string | null {
  return useContext(PageScope);
}

export function ServerScope({ page, serverBound, children }: { page: string; serverBound: boolean; children: ReactNode }) {
  const serverId = useStore((state) => state.activeServerId);
  return (
    <PageScope.Provider value={page}>
      <Fragment key={serverBound ? `server:${serverId ?? ''}` : 'any'}>{children}</Fragment>
    </PageScope.Provider>
  );
}
