import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { THEMES } from './themes';

const css = readFileSync(new URL('../styles/themes.css', import.meta.url), 'utf8');

/** Custom properties declared per selector (a selector list counts for each of its members). */
function declarationsBySelector(text: string): Map<string, Map<string, string>> {
  const result = new Map<string, Map<string, string>>();
  const withoutComments = text.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const [, selectorList, body] of withoutComments.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const declarations = new Map<string, string>();
    for (const [, name, value] of body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) declarations.set(name, value.trim());
    for (const selector of selectorList.split(',').map((part) => part.trim())) {
      const merged = result.get(selector) ?? new Map<string, string>();
      for (const [name, value] of declarations) merged.set(name, value);
      result.set(selector, merged);
    }
  }
  return result;
}

const rules = declarationsBySelector(css);
const themeTokens = (id: string) => rules.get(`:root[data-theme="${id}"]`) ?? new Map<string, string>();

const DARK: Record<string, string> = {
  '--bg-base': '#0b0d13',
  '--bg-raised': '#111318',
  '--bg-overlay': '#161920',
  '--bg-surface': '#1a1d27',
  '--bg-hover': '#1f2230',
  '--bg-input': '#161920',
  '--bg-terminal': '#090b10',
  '--border-subtle': '#1e2130',
  '--border-default': '#262a38',
  '--border-strong': '#333750',
  '--text-primary': '#eceef4',
  '--text-secondary': '#9399ad',
  '--text-tertiary': '#636982',
  '--text-quaternary': '#464c63',
  '--accent': '#6366f1',
  '--accent-hover': '#7c7ff7',
  '--accent-muted': '#6366f11f',
  '--accent-subtle': '#6366f10f',
  '--green': '#22c55e',
  '--yellow': '#eab308',
  '--red': '#ef4444',
  '--blue': '#3b82f6',
  '--green-muted': '#22c55e1f',
  '--yellow-muted': '#eab3081f',
  '--red-muted': '#ef44441f',
  '--blue-muted': '#3b82f61f',
  '--shadow-sm': '0 1px 3px #0000004d',
  '--shadow-md': '0 4px 16px #00000059',
  '--shadow-lg': '0 8px 32px #0006',
};
const TOKENS = Object.keys(DARK);

const ALIASES: Record<string, string> = {
  '--bg-primary': '--bg-base',
  '--bg-sidebar': '--bg-raised',
  '--bg-card': '--bg-surface',
  '--bg-card-hover': '--bg-hover',
  '--border': '--border-default',
  '--border-light': '--border-subtle',
  '--success': '--green',
  '--success-dim': '--green-muted',
  '--warning': '--yellow',
  '--warning-dim': '--yellow-muted',
  '--danger': '--red',
  '--danger-dim': '--red-muted',
  '--info': '--blue',
  '--info-dim': '--blue-muted',
  '--accent-dim': '--accent-muted',
  '--text-muted': '--text-tertiary',
  '--glass': '--accent-subtle',
};

function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255);
  const linear = (c: number) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
function contrast(a: string, b: string): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

describe('themes', () => {
  it('lists the twelve themes in order, two of them light', () => {
    expect(THEMES.map((theme) => theme.id)).toEqual([
      'dark',
      'light',
      'midnight',
      'forest',
      'sunset',
      'ocean',
      'rose',
      'nordic',
      'copper',
      'arctic',
      'neon',
      'mocha',
    ]);
    expect(THEMES.filter((theme) => theme.light).map((theme) => theme.id)).toEqual(['light', 'arctic']);
  });

  it('gives dark exactly its values, also to a root without a theme', () => {
    expect(Object.fromEntries(TOKENS.map((token) => [token, themeTokens('dark').get(token)]))).toEqual(DARK);
    const fallback = rules.get(':root')!;
    expect(Object.fromEntries(TOKENS.map((token) => [token, fallback.get(token)]))).toEqual(DARK);
  });

  it.each([
    ['dark', '#0b0d13', '#6366f1'],
    ['light', '#eef1f5', '#6366f1'],
    ['midnight', '#0a0e1a', '#7c8cf8'],
    ['forest', '#0a100e', '#34d399'],
    ['sunset', '#120d0a', '#f59e0b'],
    ['ocean', '#091520', '#38bdf8'],
    ['rose', '#150a10', '#f472b6'],
    ['nordic', '#1a1e24', '#88c0d0'],
    ['copper', '#151010', '#d97706'],
    ['arctic', '#e8eef4', '#0ea5e9'],
    ['neon', '#0a0a12', '#a855f7'],
    ['mocha', '#1e1e2e', '#cba6f7'],
  ])('%s defines every token, on base %s with accent %s, and reads well', (id, base, accent) => {
    const tokens = themeTokens(id);
    expect(TOKENS.filter((token) => !tokens.has(token))).toEqual([]);
    expect(tokens.get('--bg-base')).toBe(base);
    expect(tokens.get('--accent')).toBe(accent);
    for (const colour of ['accent', 'green', 'yellow', 'red', 'blue']) {
      expect(tokens.get(`--${colour}-muted`)).toBe(`${tokens.get(`--${colour}`)}1f`);
    }
    const info = THEMES.find((theme) => theme.id === id)!;
    expect([info.base, info.accent]).toEqual([base, accent]);
    const light = info.light;
    const text = tokens.get('--text-primary')!;
    const surface = tokens.get('--bg-surface')!;
    expect(luminance(text) < luminance(surface)).toBe(light);
    expect(contrast(text, surface)).toBeGreaterThanOrEqual(7);
    expect(contrast(tokens.get('--text-secondary')!, surface)).toBeGreaterThanOrEqual(4.5);
    // Labels on accent fills are short and semi-bold: the bold-text level suffices.
    expect(contrast(tokens.get('--on-accent')!, accent)).toBeGreaterThanOrEqual(3);
  });

  it('defines the alias tokens once, following the active theme', () => {
    const root = rules.get(':root')!;
    for (const [alias, base] of Object.entries(ALIASES)) expect(root.get(alias)).toBe(`var(${base})`);
  });
});
