// The server entries of the sidebar and their right-click menu.
import { Plus } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useStore } from '../store/appStore';
import type { SidebarTexts } from './navigation';
import { useAlertCounts } from './useAlertCounts';

interface Props {
  collapsed: boolean;
  texts: SidebarTexts;
  pending: ReadonlySet<string>;
  onConnect(id: string): void;
  onDisconnect(id: string): void;
  onEdit(id: string): void;
  onRemove(id: string, name: string): void;
}

interface Menu {
  x: number;
  y: number;
  id: string;
}

export function ServerList({ collapsed, texts, pending, onConnect, onDisconnect, onEdit, onRemove }: Props) {
  const servers = useStore((state) => state.servers);
  const activeServerId = useStore((state) => state.activeServerId);
  const connected = useStore((state) => state.connectedServers);
  const setCurrentPage = useStore((state) => state.setCurrentPage);
  const [menu, setMenu] = useState<Menu | null>(null);
  const alertCounts = useAlertCounts();

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    // Deferred, so the right click that opened the menu does not close it.
    const timer = setTimeout(() => window.addEventListener('click', close), 0);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('click', close);
    };
  }, [menu]);

  if (servers.length === 0) {
    return (
      <button
        type="button"
        className="server-add-empty"
        title={collapsed ? '서버 추가' : undefined}
        onClick={() => setCurrentPage('add-server')}
      >
        <Plus size={13} />
        {!collapsed && <span>{texts.add}</span>}
      </button>
    );
  }

  const menuServer = menu ? servers.find((server) => server.id === menu.id) : undefined;

  return (
    <>
      <div className="server-list scroll-thin">
        {servers.map((server) => {
          const isConnected = connected.has(server.id);
          return (
            <button
              type="button"
              key={server.id}
              className={`server-entry${server.id === activeServerId ? ' active' : ''}${pending.has(server.id) ? ' pending' : ''}`}
              data-testid="server-entry"
              data-server-id={server.id}
              data-connected={isConnected ? 'true' : 'false'}
              title={collapsed ? `${server.name} (${server.host})` : `${server.host} (클릭: 연결)`}
              onClick={() => onConnect(server.id)}
              onContextMenu={(event) => {
                event.preventDefault();
                setMenu({ x: event.clientX, y: event.clientY, id: server.id });
              }}
            >
              <span className={`server-dot${isConnected ? ' on' : ''}`} />
              {!collapsed && <span className="server-name ellipsis">{server.name}</span>}
              {(alertCounts[server.id] ?? 0) > 0 && (
                <span className="server-alert-badge" data-testid="server-alert-badge" title="확인하지 않은 알림">
                  {alertCounts[server.id]}
                </span>
              )}
            </button>
          );
        })}
      </div>
      {menu && menuServer && (
        <div className="context-menu" style={{ left: menu.x, top: menu.y }} role="menu" data-testid="server-menu">
          {connected.has(menu.id) ? (
            <button type="button" role="menuitem" onClick={() => onDisconnect(menu.id)}>
              {texts.disconnect}
            </button>
          ) : (
            <button type="button" role="menuitem" onClick={() => onConnect(menu.id)}>
              {texts.connect}
            </button>
          )}
          <button type="button" role="menuitem" onClick={() => onEdit(menu.id)}>
            {texts.edit}
          </button>
          <div className="context-menu-separator" />
          <button type="button" role="menuitem" className="danger" onClick={() => onRemove(menu.id, menuServer.name)}>
            {texts.remove}
          </button>
        </div>
      )}
    </>
  );
}
