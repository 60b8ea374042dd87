// One labelled form field with its validation message underneath.
import type { ReactNode } from 'react';

interface FieldProps {
  label: string;
  /** Id of the control the label names. */
  htmlFor?: string;
  required?: boolean;
  error?: string;
  hint?: ReactNode;
  className?: string;
  children: ReactNode;
}

export function Field({ label, htmlFor, required, error, hint, className, children }: FieldProps) {
  return (
    <div className={`se-field${className ? ` ${className}` : ''}`}>
      <div className="se-label-row">
        {htmlFor ? (
          <label className="se-label" htmlFor={htmlFor}>
            {label}
          </label>
        ) : (
          <span className="se-label">{label}</span>
        )}
        {/* Beside the label, not in it: the field's name stays the label text. */}
        {required && (
          <span className="se-required" aria-hidden="true">
            *
          </span>
        )}
      </div>
      {children}
      {error ? (
        <p className="se-error" role="alert">
          {error}
        </p>
      ) : (
        hint && <p className="se-hint">{hint}</p>
      )}
    </div>
  );
}
