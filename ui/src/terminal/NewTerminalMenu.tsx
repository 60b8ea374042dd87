// The plus button's menu: one entry per connected server.
import type { ServerRecord } from '../store/types';

export function NewTerminalMenu({ servers, onOpen }: { servers: ServerRecord[]; onOpen(serverId: string): void }) {
  return (
    <div className="term-menu term-new-menu" data-term-menu data-testid="terminal-new-menu">
      {servers.length === 0 ? (
        <div className="term-menu-empty">연결된 서버 없음</div>
      ) : (
        servers.map((server) => (
          <button key={server.id} type="button" className="term-menu-item" onClick={() => onOpen(server.id)}>
            <span className="dot term-menu-dot" />
            <span className="term-menu-name ellipsis">{server.name}</span>
            <span className="term-menu-host mono ellipsis">{server.host}</span>
          </button>
        ))
      )}
    </div>
  );
}
