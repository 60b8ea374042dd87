// A row of toggle buttons of which exactly one is chosen.
import type { ReactNode } from 'react';
import './form.css';

interface ToggleGroupProps<T extends string> {
  label: string;
  options: ReadonlyArray<{ kind: T; label: string; icon?: ReactNode }>;
  value: T;
  onChange(value: T): void;
}

export function ToggleGroup<T extends string>({ label, options, value, onChange }: ToggleGroupProps<T>) {
  return (
    <div className="form-toggles" role="group" aria-label={label}>
      {options.map((option) => (
        <button
          key={option.kind}
          type="button"
          className="form-toggle"
          aria-pressed={option.kind === value}
          onClick={() => onChange(option.kind)}
        >
          {option.icon}
          <span>{option.label}</span>
        </button>
      ))}
    </div>
  );
}
