// The terminal's own preferences in local storage: font, size and colour
// scheme under one key, and the snippets panel's width, click mode and
// favourites under three more.
import { APP_KEY_PREFIX } from '../appIdentity';

export const TERM_KEY = `${APP_KEY_PREFIX}term`;
export const SNIP_WIDTH_KEY = `${APP_KEY_PREFIX}snip-w`;
export const SNIP_EXEC_KEY = `${APP_KEY_PREFIX}snip-exec`;
export const SNIP_FAV_KEY = `${APP_KEY_PREFIX}snip-fav`;

export const TERMINAL_FONTS = ['Cascadia Code', 'Consolas', 'D2Coding', 'Fira Code', 'Ubuntu Mono', 'Courier New'] as const;

export const FONT_SIZE_MIN = 10;
export const FONT_SIZE_MAX = 22;
export const SNIP_WIDTH_MIN = 180;
export const SNIP_WIDTH_MAX = 450;

export interface TermPrefs {
  font: string;
  fontSize: number;
  /** Colour scheme id; an unknown id draws as "dark". */
  theme: string;
}

export const DEFAULT_TERM_PREFS: TermPrefs = { font: 'Cascadia Code', fontSize: 13, theme: 'dark' };
export const DEFAULT_SNIP_WIDTH = 260;

/** The widget's font stack: the chosen face, then Consolas, then any fixed-width face. */
export function fontFamilyFor(font: string): string {
  return `'${font}', 'Consolas', monospace`;
}

export function clampFontSize(size: number): number {
  return Math.min(FONT_SIZE_MAX, Math.max(FONT_SIZE_MIN, Math.round(size)));
}

export function clampSnippetWidth(width: number): number {
  return Math.min(SNIP_WIDTH_MAX, Math.max(SNIP_WIDTH_MIN, Math.round(width)));
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** Each member on its own: a missing, empty, zero or mistyped one takes its default. */
export function parseTermPrefs(text: string | null): TermPrefs {
  let data: unknown = null;
  try {
    data = text === null ? null : JSON.parse(text);
  } catch {
    data = null;
  }
  const record = typeof data === 'object' && data !== null && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
  const size = record.fontSize;
  return {
    font: nonEmptyText(record.font) ?? DEFAULT_TERM_PREFS.font,
    // A hand-edited size outside the menu's range would make the widget unusable.
    fontSize: typeof size === 'number' && Number.isFinite(size) && size !== 0 ? clampFontSize(size) : DEFAULT_TERM_PREFS.fontSize,
    theme: nonEmptyText(record.theme) ?? DEFAULT_TERM_PREFS.theme,
  };
}

export function termPrefsText(prefs: TermPrefs): string {
  return JSON.stringify({ font: prefs.font, fontSize: prefs.fontSize, theme: prefs.theme });
}

/** Leading decimal digits; 260 when there are none or they read 0. Kept within the drag range. */
export function parseSnippetWidth(text: string | null): number {
  const match = /^\s*([+-]?\d+)/.exec(text ?? '');
  const width = match ? Number.parseInt(match[1], 10) : 0;
  return width === 0 ? DEFAULT_SNIP_WIDTH : clampSnippetWidth(width);
}

/** Run mode only for the exact text "true". */
export function parseSnippetExec(text: string | null): boolean {
  return text === 'true';
}

/** The favourite ids; anything but a JSON array of texts counts as none. */
export function parseFavourites(text: string | null): Set<string> {
  try {
    const data: unknown = text === null ? null : JSON.parse(text);
    if (!Array.isArray(data)) return new Set();
    return new Set(data.filter((id): id is string => typeof id === 'string'));
  } catch {
    return new Set();
  }
}

export function favouritesText(ids: ReadonlySet<string>): string {
  return JSON.stringify([...ids]);
}
