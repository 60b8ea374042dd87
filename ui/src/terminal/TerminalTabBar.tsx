// The row above the terminals: the tabs, and the buttons for a new terminal,
// the settings menu and the snippets panel.
import { Code2, Plus, Settings, SquareTerminal, X } from 'lucide-react';
import type { ReactNode } from 'react';
import type { TerminalTab } from './useTerminalTabs';

export type OpenMenu = 'new' | 'settings' | null;

interface Props {
  tabs: TerminalTab[];
  activeId: string | null;
  /** The colour scheme's background and text colours, worn by the active tab. */
  activeLook: { background: string; color: string };
  menu: OpenMenu;
  panelVisible: boolean;
  onActivate(tabId: string): void;
  onClose(tabId: string): void;
  onToggleMenu(menu: Exclude<OpenMenu, null>): void;
  onTogglePanel(): void;
  /** The open menu, drawn under its button. */
  children?: ReactNode;
}

export function TerminalTabBar(props: Props) {
  const { tabs, activeId, activeLook, menu, panelVisible } = props;
  return (
    <div className="term-tabbar">
      <div className="term-tabs scroll-thin" role="tablist">
        {tabs.map((tab) => {
          const active = tab.id === activeId;
          return (
            <div
              key={tab.id}
              role="tab"
              aria-selected={active}
              className={`term-tab${active ? ' active' : ''}${tab.disconnected ? ' disconnected' : ''}`}
              style={active ? activeLook : undefined}
              data-testid="terminal-tab"
              data-session-id={tab.sessionId}
              data-disconnected={tab.disconnected}
              onClick={() => props.onActivate(tab.id)}
            >
              <SquareTerminal size={13} className="term-tab-icon" />
              <span className="term-tab-name ellipsis">
                {tab.serverName}
                {tab.disconnected ? ' ✕' : ''}
              </span>
              <button
                type="button"
                className="term-tab-close"
                data-testid="terminal-tab-close"
                onClick={(event) => {
                  event.stopPropagation();
                  props.onClose(tab.id);
                }}
              >
                <X size={12} />
              </button>
            </div>
          );
        })}
      </div>
      <div className="term-tabbar-actions">
        <button
          type="button"
          className={`term-icon-btn${menu === 'new' ? ' active' : ''}`}
          title="새 터미널"
          data-term-menu
          data-testid="terminal-new"
          onClick={() => props.onToggleMenu('new')}
        >
          <Plus size={15} />
        </button>
        <button
          type="button"
          className={`term-icon-btn${menu === 'settings' ? ' active' : ''}`}
          title="설정"
          data-term-menu
          data-testid="terminal-settings"
          onClick={() => props.onToggleMenu('settings')}
        >
          <Settings size={14} />
        </button>
        <button
          type="button"
          className={`term-icon-btn${panelVisible ? ' active' : ''}`}
          title="스니펫"
          data-testid="terminal-snippets-toggle"
          onClick={props.onTogglePanel}
        >
          <Code2 size={15} />
        </button>
        {props.children}
      </div>
    </div>
  );
}
