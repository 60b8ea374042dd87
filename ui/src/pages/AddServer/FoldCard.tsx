// A card whose title row folds and unfolds its content.
import { ChevronDown } from 'lucide-react';
import { useState, type ReactNode } from 'react';

interface FoldCardProps {
  title: string;
  icon: ReactNode;
  startOpen: boolean;
  children: ReactNode;
}

export function FoldCard({ title, icon, startOpen, children }: FoldCardProps) {
  const [open, setOpen] = useState(startOpen);
  return (
    <section className={`card se-card${open ? ' se-open' : ''}`}>
      <button type="button" className="se-card-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="se-card-icon">{icon}</span>
        <span className="se-card-title">{title}</span>
        <ChevronDown className="se-chevron" size={16} aria-hidden="true" />
      </button>
      {open && <div className="se-card-body">{children}</div>}
    </section>
  );
}
