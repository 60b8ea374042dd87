// A hidden-text input with an eye button that shows or hides what was typed.
import { Eye, EyeOff } from 'lucide-react';
import { useState } from 'react';
import './form.css';

interface SecretInputProps {
  id: string;
  value: string;
  placeholder: string;
  invalid?: boolean;
  onChange(value: string): void;
}

export function SecretInput({ id, value, placeholder, invalid, onChange }: SecretInputProps) {
  const [shown, setShown] = useState(false);
  const toggleLabel = shown ? '숨기기' : '표시';
  return (
    <div className="form-secret">
      <input
        id={id}
        className="input"
        type={shown ? 'text' : 'password'}
        value={value}
        placeholder={placeholder}
        autoComplete="off"
        spellCheck={false}
        aria-invalid={invalid || undefined}
        onChange={(event) => onChange(event.target.value)}
      />
      <button
        type="button"
        className="form-eye"
        title={toggleLabel}
        aria-label={toggleLabel}
        aria-pressed={shown}
        onClick={() => setShown(!shown)}
      >
        {shown ? <EyeOff size={15} /> : <Eye size={15} />}
      </button>
    </div>
  );
}
