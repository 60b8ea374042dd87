// A search box and a row of filter buttons of which one is chosen.
import { Search } from 'lucide-react';
import './components.css';

export interface FilterOption<F extends string> {
  id: F;
  label: string;
}

interface FilterBarProps<F extends string> {
  search: string;
  onSearch(text: string): void;
  placeholder: string;
  filters?: readonly FilterOption<F>[];
  filter?: F;
  onFilter?(id: F): void;
  /** Prefix of the test ids: "{prefix}-search", "{prefix}-filter-{id}". */
  testPrefix?: string;
}

export function FilterBar<F extends string>({ search, onSearch, placeholder, filters, filter, onFilter, testPrefix }: FilterBarProps<F>) {
  return (
    <div className="filter-bar">
      <label className="filter-search">
        <Search size={14} />
        <input
          className="input"
          type="search"
          placeholder={placeholder}
          value={search}
          onChange={(event) => onSearch(event.target.value)}
          data-testid={testPrefix && `${testPrefix}-search`}
        />
      </label>
      {filters && (
        <div className="filter-buttons" role="group">
          {filters.map((entry) => (
            <button
              key={entry.id}
              type="button"
              className={`btn btn-sm filter-button${filter === entry.id ? ' active' : ''}`}
              aria-pressed={filter === entry.id}
              onClick={() => onFilter?.(entry.id)}
              data-testid={testPrefix && `${testPrefix}-filter-${entry.id}`}
            >
              {entry.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
