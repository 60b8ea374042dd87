// A row of tabs under a page's header; the current one is underlined.
import './components.css';

export interface Tab<T extends string> {
  id: T;
  label: string;
}

interface TabBarProps<T extends string> {
  tabs: readonly Tab<T>[];
  current: T;
  onSelect(id: T): void;
  /** Test ids "{prefix}-{id}". */
  testPrefix?: string;
}

export function TabBar<T extends string>({ tabs, current, onSelect, testPrefix }: TabBarProps<T>) {
  return (
    <nav className="tab-bar" role="tablist">
      {tabs.map((tab) => (
        <button
          key={tab.id}
          type="button"
          role="tab"
          aria-selected={tab.id === current}
          className={`tab-bar-tab${tab.id === current ? ' active' : ''}`}
          onClick={() => onSelect(tab.id)}
          data-testid={testPrefix && `${testPrefix}-${tab.id}`}
        >
          {tab.label}
        </button>
      ))}
    </nav>
  );
}
