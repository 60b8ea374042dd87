// The paging bar's page number: typed and confirmed with Enter (or by leaving
// the field), it jumps there, so a table of thousands of pages is not walked
// one "다음" at a time. A number outside 1..pages is brought inside.
import { useState } from 'react';

interface PageJumpProps {
  page: number;
  pages: number;
  disabled: boolean;
  onGo(page: number): void;
}

export function PageJump({ page, pages, disabled, onGo }: PageJumpProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const go = () => {
    if (draft === null) return;
    setDraft(null);
    const wanted = Number.parseInt(draft, 10);
    if (!Number.isFinite(wanted)) return;
    const target = Math.min(pages, Math.max(1, wanted)) - 1;
    if (target !== page) onGo(target);
  };
  return (
    <span className="db-page-jump" data-testid="db-page">
      <input
        className="input db-page-input"
        inputMode="numeric"
        aria-label="페이지"
        value={draft ?? String(page + 1)}
        disabled={disabled}
        onChange={(event) => setDraft(event.target.value.replace(/[^0-9]/g, ''))}
        onKeyDown={(event) => {
          if (event.key === 'Enter') go();
          else if (event.key === 'Escape') setDraft(null);
        }}
        onBlur={go}
        data-testid="db-page-input"
      />
      / {pages}
    </span>
  );
}
