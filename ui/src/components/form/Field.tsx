// One labelled form field with its validation message underneath.
import type { ReactNode } from 'react';
import './form.css';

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
    <div className={`form-field${className ? ` ${className}` : ''}`}>
      <div className="form-label-row">
        {htmlFor ? (
          <label className="form-label" htmlFor={htmlFor}>
            {label}
          </label>
        ) : (
          <span className="form-label">{label}</span>
        )}
        {/* Beside the label, not in it: the field's name stays the label text. */}
        {required && (
          <span className="form-required" aria-hidden="true">
            *
          </span>
        )}
      </div>
      {children}
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : (
        hint && <p className="form-hint">{hint}</p>
      )}
    </div>
  );
}
