// Which snippets the panel lists, and what a snippet sends to the terminal.
import { shellQuote } from '../lib/pure/quote';
import type { Snippet } from '../store/types';

export type SnippetFilter = { kind: 'favourites' } | { kind: 'all' } | { kind: 'category'; name: string };

export const FAVOURITES: SnippetFilter = { kind: 'favourites' };

/** Shown for the favourites view while no favourite is left. */
export const FIRST_SNIPPETS_COUNT = 25;

/** Categories in the order of their first appearance. */
export function snippetCategories(snippets: readonly Snippet[]): string[] {
  return [...new Set(snippets.map((snippet) => snippet.category))];
}

export interface SnippetQuery {
  search: string;
  filter: SnippetFilter;
  favourites: ReadonlySet<string>;
}

/** The panel's list, always in store order. */
export function selectSnippets(snippets: readonly Snippet[], { search, filter, favourites }: SnippetQuery): Snippet[] {
  if (search.trim() !== '') {
    // Matched as typed (blanks included), only letter case ignored.
    const needle = search.toLowerCase();
    return snippets.filter((snippet) => snippet.name.toLowerCase().includes(needle) || snippet.command.toLowerCase().includes(needle));
  }
  if (filter.kind === 'all') return [...snippets];
  if (filter.kind === 'category') return snippets.filter((snippet) => snippet.category === filter.name);
  const chosen = snippets.filter((snippet) => favourites.has(snippet.id));
  return chosen.length > 0 ? chosen : snippets.slice(0, FIRST_SNIPPETS_COUNT);
}

// Operators after which a plain "sudo " prefix would no longer cover the rest
// of the line ("sudo apt update && apt upgrade" upgrades without root).
const SHELL_OPERATORS = /&&|\|\||[;|<>`]|\$\(/;

/** The command run with root rights: the whole line, also when it chains several commands. */
export function withSudo(command: string): string {
  return SHELL_OPERATORS.test(command) ? `sudo sh -c ${shellQuote(command)}` : `sudo ${command}`;
}

/** The text a click sends: root snippets through sudo, and a line feed in run mode. */
export function snippetText(snippet: Pick<Snippet, 'command' | 'useSudo'>, runMode: boolean): string {
  const text = snippet.useSudo ? withSudo(snippet.command) : snippet.command;
  return runMode ? `${text}\n` : text;
}

export interface SnippetForm {
  name: string;
  command: string;
  category: string;
  useSudo: boolean;
}

export const EMPTY_SNIPPET_FORM: SnippetForm = { name: '', command: '', category: '', useSudo: false };

/** The operator's new snippet, or null while name or command holds only blanks. */
export function snippetFromForm(form: SnippetForm, id: string): Snippet | null {
  const name = form.name.trim();
  const command = form.command.trim();
  if (name === '' || command === '') return null;
  return { id, name, command, category: form.category.trim() || '사용자', useSudo: form.useSudo };
}

/** The drop-down's value for a filter, and back. */
export function filterValue(filter: SnippetFilter): string {
  return filter.kind === 'category' ? `cat:${filter.name}` : filter.kind;
}

export function filterFromValue(value: string): SnippetFilter {
  if (value === 'all') return { kind: 'all' };
  if (value.startsWith('cat:')) return { kind: 'category', name: value.slice(4) };
  return FAVOURITES;
}
