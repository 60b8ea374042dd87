// The snippets panel's form for an operator's own snippet.
import { useState } from 'react';
import { newId } from '../lib/pure/format';
import type { Snippet } from '../store/types';
import { EMPTY_SNIPPET_FORM, snippetFromForm, type SnippetForm } from './snippetList';

interface Props {
  categories: string[];
  onSave(snippet: Snippet): void;
  onCancel(): void;
}

export function SnippetAddForm({ categories, onSave, onCancel }: Props) {
  const [form, setForm] = useState<SnippetForm>(EMPTY_SNIPPET_FORM);
  const change = (changes: Partial<SnippetForm>) => setForm((current) => ({ ...current, ...changes }));

  const save = () => {
    const snippet = snippetFromForm(form, newId());
    if (!snippet) return;
    onSave(snippet);
    setForm(EMPTY_SNIPPET_FORM);
  };

  return (
    <div className="term-snip-form" data-testid="snippet-form">
      <input
        className="input"
        placeholder="이름"
        aria-label="이름"
        value={form.name}
        onChange={(event) => change({ name: event.target.value })}
      />
      <input
        className="input mono"
        placeholder="명령어"
        aria-label="명령어"
        value={form.command}
        onChange={(event) => change({ command: event.target.value })}
      />
      <select className="select" value={form.category} onChange={(event) => change({ category: event.target.value })}>
        <option value="">카테고리 선택</option>
        {categories.map((category) => (
          <option key={`c-${category}`} value={category}>
            {category}
          </option>
        ))}
        <option key="new-user-category" value="사용자">
          사용자 (새 카테고리)
        </option>
      </select>
      <div className="term-snip-form-row">
        <label className="term-snip-check">
          <input type="checkbox" checked={form.useSudo} onChange={(event) => change({ useSudo: event.target.checked })} />
          sudo
        </label>
        <span className="spacer" />
        <button type="button" className="btn btn-sm btn-primary" onClick={save}>
          저장
        </button>
        <button type="button" className="btn btn-sm" onClick={onCancel}>
          취소
        </button>
      </div>
    </div>
  );
}
