// The snippets beside the terminals: filter, search, the operator's own
// snippets, favourites, and a click that pastes or runs one in the active tab.
import { Code2, Plus, Search, Trash2, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { confirm } from '../components/questions';
import { useStore } from '../store/appStore';
import { readStorage, writeStorage } from '../store/persistence';
import type { Snippet } from '../store/types';
import { SnippetAddForm } from './SnippetAddForm';
import { FAVOURITES, filterFromValue, filterValue, selectSnippets, snippetCategories, type SnippetFilter } from './snippetList';
import { SNIP_FAV_KEY, SNIP_WIDTH_KEY, clampSnippetWidth, favouritesText, parseFavourites, parseSnippetWidth } from './terminalPrefs';

interface Props {
  hidden: boolean;
  runMode: boolean;
  onToggleRunMode(): void;
  onClose(): void;
  onSend(snippet: Snippet): void;
}

export function SnippetsPanel({ hidden, runMode, onToggleRunMode, onClose, onSend }: Props) {
  const snippets = useStore((state) => state.commandSnippets);
  const addSnippet = useStore((state) => state.addSnippet);
  const removeSnippet = useStore((state) => state.removeSnippet);

  const [width, setWidth] = useState(() => parseSnippetWidth(readStorage(SNIP_WIDTH_KEY)));
  const [favourites, setFavourites] = useState(() => parseFavourites(readStorage(SNIP_FAV_KEY)));
  const [filter, setFilter] = useState<SnippetFilter>(FAVOURITES);
  const [search, setSearch] = useState('');
  const [formOpen, setFormOpen] = useState(false);
  const drag = useRef<{ startX: number; startWidth: number } | null>(null);

  useEffect(() => {
    writeStorage(SNIP_WIDTH_KEY, String(width));
    // Written on every change, and once at start with what was read.
  }, [width]);

  const categories = useMemo(() => snippetCategories(snippets), [snippets]);
  const listed = useMemo(() => selectSnippets(snippets, { search, filter, favourites }), [snippets, search, filter, favourites]);

  const startDrag = (event: React.MouseEvent) => {
    event.preventDefault();
    drag.current = { startX: event.clientX, startWidth: width };
    document.body.classList.add('resizing-columns');
    const move = (moveEvent: MouseEvent) => {
      if (!drag.current) return;
      setWidth(clampSnippetWidth(drag.current.startWidth - (moveEvent.clientX - drag.current.startX)));
    };
    const stop = () => {
      drag.current = null;
      document.body.classList.remove('resizing-columns');
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', stop);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', stop);
  };

  const toggleFavourite = (id: string) => {
    const next = new Set(favourites);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setFavourites(next);
    writeStorage(SNIP_FAV_KEY, favouritesText(next));
  };

  const remove = async (snippet: Snippet) => {
    if (await confirm(`"${snippet.name}" 삭제?`)) removeSnippet(snippet.id);
  };

  const shownFilter = search.trim() !== '' ? FAVOURITES : filter;

  return (
    <aside className="term-snip" hidden={hidden} style={{ width }} data-testid="snippets-panel">
      <div className="term-snip-drag" onMouseDown={startDrag} data-testid="snippets-drag" />
      <div className="term-snip-header">
        <Code2 size={14} className="term-snip-header-icon" />
        <span className="term-snip-title">스니펫</span>
        <span className="spacer" />
        <button type="button" className="term-icon-btn" title="추가" onClick={() => setFormOpen(true)}>
          <Plus size={14} />
        </button>
        <button type="button" className="term-icon-btn" title="닫기" onClick={onClose}>
          <X size={14} />
        </button>
      </div>

      <div className="term-snip-filter">
        <select
          className="select"
          aria-label="스니펫 목록"
          data-testid="snippets-filter"
          value={filterValue(shownFilter)}
          onChange={(event) => {
            setFilter(filterFromValue(event.target.value));
            setSearch('');
          }}
        >
          <option value="favourites">⭐ 즐겨찾기</option>
          <option value="all">📋 전체</option>
          <option value="separator" disabled>
            ──────────
          </option>
          {categories.map((category) => (
            <option key={category} value={filterValue({ kind: 'category', name: category })}>
              {category}
            </option>
          ))}
        </select>
        <button
          type="button"
          className={`btn btn-sm term-snip-mode${runMode ? ' run' : ''}`}
          title={runMode ? '클릭→실행' : '클릭→붙여넣기'}
          data-testid="snippets-mode"
          onClick={onToggleRunMode}
        >
          {runMode ? '▶ 실행' : '📋 붙여넣기'}
        </button>
      </div>

      <div className="term-snip-search">
        <Search size={13} className="term-snip-search-icon" />
        <input
          className="input"
          placeholder="명령어 검색..."
          data-testid="snippets-search"
          value={search}
          onChange={(event) => {
            setSearch(event.target.value);
            if (event.target.value.trim() !== '') setFilter(FAVOURITES);
          }}
        />
      </div>

      {formOpen && (
        <SnippetAddForm
          categories={categories}
          onSave={(snippet) => {
            addSnippet(snippet);
            setFormOpen(false);
          }}
          onCancel={() => setFormOpen(false)}
        />
      )}

      <div className="term-snip-list scroll-thin" data-testid="snippets-list">
        {listed.length === 0 ? (
          <div className="term-snip-empty">결과 없음</div>
        ) : (
          listed.map((snippet) => (
            <SnippetRow
              key={snippet.id}
              snippet={snippet}
              favourite={favourites.has(snippet.id)}
              onSend={() => onSend(snippet)}
              onStar={() => toggleFavourite(snippet.id)}
              onDelete={() => void remove(snippet)}
            />
          ))
        )}
      </div>
    </aside>
  );
}

interface RowProps {
  snippet: Snippet;
  favourite: boolean;
  onSend(): void;
  onStar(): void;
  onDelete(): void;
}

function SnippetRow({ snippet, favourite, onSend, onStar, onDelete }: RowProps) {
  return (
    <div className="term-snip-row" data-testid="snippet-row" data-snippet-id={snippet.id} onClick={onSend}>
      <button
        type="button"
        className={`term-snip-star${favourite ? ' on' : ''}`}
        title="즐겨찾기"
        onClick={(event) => {
          event.stopPropagation();
          onStar();
        }}
      >
        {favourite ? '★' : '☆'}
      </button>
      <div className="term-snip-body">
        <div className="term-snip-name ellipsis">{snippet.name}</div>
        <div className="term-snip-cmd mono ellipsis">
          {snippet.useSudo && <span className="term-snip-sudo">sudo </span>}
          {snippet.command}
        </div>
      </div>
      <button
        type="button"
        className="term-snip-delete"
        title="삭제"
        onClick={(event) => {
          event.stopPropagation();
          onDelete();
        }}
      >
        <Trash2 size={12} />
      </button>
    </div>
  );
}
