// The label colour drop-down with a round swatch of the chosen colour.
import { ChevronDown, Palette } from 'lucide-react';
import { LABEL_COLOURS } from './serverForm';

interface ColourSelectProps {
  id: string;
  value: string;
  onChange(value: string): void;
}

export function ColourSelect({ id, value, onChange }: ColourSelectProps) {
  // A colour from an imported record that is not in the list is still offered, so it survives a save.
  const options = LABEL_COLOURS.some((colour) => colour.value === value) ? LABEL_COLOURS : [...LABEL_COLOURS, { value, label: value }];
  return (
    <div className="se-colour">
      <span className="se-swatch" data-testid="colour-swatch" aria-hidden="true">
        {value === '' ? <Palette size={14} /> : <span className="se-swatch-fill" style={{ background: value }} />}
      </span>
      <div className="se-select-wrap">
        <select id={id} className="select se-select" value={value} onChange={(event) => onChange(event.target.value)}>
          {options.map((colour) => (
            <option key={colour.value} value={colour.value}>
              {colour.label}
            </option>
          ))}
        </select>
        <ChevronDown className="se-select-arrow" size={14} aria-hidden="true" />
      </div>
    </div>
  );
}
