// The sidebar: header, server list with its context menu, navigation and the
// resize strip along the right edge.
import { APP_NAME } from '../appIdentity';
import { ChevronsLeft, ChevronsRight, Plus, Server } from 'lucide-react';
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { confirm } from '../components/questions';
import { useStore } from '../store/appStore';
import { NAV_GROUPS, clampSidebarWidth, isCollapsed, label, sidebarTexts, toggledWidth } from './navigation';
import { hasPage } from './pageTable';
import { ServerList } from './ServerList';

interface Props {
  pending: ReadonlySet<string>;
  onConnect(id: string): void;
  onDisconnect(id: string): void;
}

export function Sidebar({ pending, onConnect, onDisconnect }: Props) {
  const width = useStore((state) => state.settings.sidebarWidth);
  const language = useStore((state) => state.settings.language) || 'ko';
  const currentPage = useStore((state) => state.currentPage);
  const setCurrentPage = useStore((state) => state.setCurrentPage);
  const updateSettings = useStore((state) => state.updateSettings);
  const [dragging, setDragging] = useState(false);
  const [hovered, setHovered] = useState<{ id: string; top: number } | null>(null);
  const collapsed = isCollapsed(width);
  const texts = sidebarTexts(language);
  const drag = useRef<{ startX: number; startWidth: number } | null>(null);

  const toggle = () => updateSettings({ sidebarWidth: toggledWidth(width) });

  useEffect(() => {
    if (!dragging) return;
    const move = (event: MouseEvent) => {
      const start = drag.current;
      if (start) updateSettings({ sidebarWidth: clampSidebarWidth(start.startWidth + event.clientX - start.startX) });
    };
    const up = () => setDragging(false);
    document.body.classList.add('resizing-columns');
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
    return () => {
      document.body.classList.remove('resizing-columns');
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
  }, [dragging, updateSettings]);

  const startDrag = (event: ReactMouseEvent) => {
    event.preventDefault();
    drag.current = { startX: event.clientX, startWidth: width };
    setDragging(true);
  };

  const toggleTitle = collapsed ? '사이드바 열기' : '사이드바 접기';

  return (
    <aside className={`sidebar${collapsed ? ' collapsed' : ''}${dragging ? ' dragging' : ''}`} style={{ width }} data-testid="sidebar">
      <div className="sidebar-header">
        <button type="button" className="sidebar-brand" title={toggleTitle} onClick={toggle}>
          <span className="sidebar-logo">
            <Server size={13} strokeWidth={2.4} />
          </span>
          {!collapsed && <span className="sidebar-name">{APP_NAME}</span>}
        </button>
        {!collapsed && (
          <button type="button" className="sidebar-chevron" title="사이드바 접기" onClick={toggle}>
            <ChevronsLeft size={15} />
          </button>
        )}
      </div>
      {collapsed && (
        <button type="button" className="sidebar-expand" title="사이드바 열기" onClick={toggle}>
          <ChevronsRight size={15} />
        </button>
      )}

      <div className="sidebar-section">
        {!collapsed && (
          <div className="sidebar-caption">
            <span>{texts.servers}</span>
            <button type="button" className="sidebar-plus" title="서버 추가" onClick={() => setCurrentPage('add-server')}>
              <Plus size={13} />
            </button>
          </div>
        )}
        <ServerList
          collapsed={collapsed}
          texts={texts}
          pending={pending}
          onConnect={onConnect}
          onDisconnect={onDisconnect}
          onEdit={(id) => {
            useStore.getState().setActiveServer(id);
            setCurrentPage('edit-server');
          }}
          onRemove={async (id, name) => {
            if (await confirm(`"${name}" 서버를 삭제하시겠습니까?`)) useStore.getState().removeServer(id);
          }}
        />
      </div>

      <nav className="sidebar-nav scroll-thin">
        {NAV_GROUPS.map((group, index) => {
          const items = group.items.filter((item) => hasPage(item.id));
          if (items.length === 0) return null;
          return (
            <div className="nav-group" key={index}>
              {group.title &&
                (collapsed ? <div className="nav-divider" /> : <div className="nav-title">{label(group.title, language)}</div>)}
              {items.map((item) => {
                const Icon = item.icon;
                const text = label(item.labels, language);
                const current = currentPage === item.id;
                return (
                  <button
                    type="button"
                    key={item.id}
                    className={`nav-item${current ? ' current' : ''}`}
                    data-testid={`nav-${item.id}`}
                    aria-current={current ? 'page' : undefined}
                    onClick={() => setCurrentPage(item.id)}
                    onMouseEnter={(event) => setHovered({ id: item.id, top: event.currentTarget.getBoundingClientRect().top })}
                    onMouseLeave={() => setHovered(null)}
                  >
                    <Icon size={16} strokeWidth={1.9} />
                    {!collapsed && <span className="nav-label">{text}</span>}
                    {collapsed && hovered?.id === item.id && (
                      <span className="nav-flyout" style={{ top: hovered.top, left: width + 6 }}>
                        {text}
                      </span>
                    )}
                  </button>
                );
              })}
            </div>
          );
        })}
      </nav>

      <div className="sidebar-resize" onMouseDown={startDrag} onDoubleClick={toggle} />
    </aside>
  );
}
