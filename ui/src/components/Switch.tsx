// An on/off switch; its label is its accessible name.
import './components.css';

interface SwitchProps {
  on: boolean;
  onChange(next: boolean): void;
  label: string;
  disabled?: boolean;
  testId?: string;
}

export function Switch({ on, onChange, label, disabled, testId }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      className={`switch${on ? ' on' : ''}`}
      disabled={disabled}
      onClick={() => onChange(!on)}
      data-testid={testId}
    >
      <span className="switch-knob" />
    </button>
  );
}
