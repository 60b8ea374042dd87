// A card whose title row folds and unfolds its content.
import { ChevronDown } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import './form.css';

interface FoldCardProps {
  title: string;
  icon: ReactNode;
  startOpen: boolean;
  children: ReactNode;
}

export function FoldCard({ title, icon, startOpen, children }: FoldCardProps) {
  const [open, setOpen] = useState(startOpen);
  return (
    <section className={`card form-card${open ? ' form-open' : ''}`}>
      <button type="button" className="form-card-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="form-card-icon">{icon}</span>
        <span className="form-card-title">{title}</span>
        <ChevronDown className="form-chevron" size={16} aria-hidden="true" />
      </button>
      {open && <div className="form-card-body">{children}</div>}
    </section>
  );
}
