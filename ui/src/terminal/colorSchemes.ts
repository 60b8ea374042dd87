// The terminal's colour schemes and the widget palette each one gives.
import type { ITheme } from '@xterm/xterm';

export interface ColorScheme {
  id: string;
  name: string;
  background: string;
  foreground: string;
  cursor: string;
  black: string;
  red: string;
  green: string;
  yellow: string;
  blue: string;
  magenta: string;
  cyan: string;
  white: string;
  selection: string;
}

type Row = [id: string, name: string, ...colors: string[]];

// background, foreground, cursor, black, red, green, yellow, blue, magenta, cyan, white, selection
const ROWS: Row[] = [
  [
    'dark',
    'Default',
    '#0a0c12',
    '#e2e8f0',
    '#22c55e',
    '#1a1d2e',
    '#ef4444',
    '#22c55e',
    '#eab308',
    '#3b82f6',
    '#a855f7',
    '#06b6d4',
    '#e2e8f0',
    'rgba(99,102,241,0.3)',
  ],
  [
    'dracula',
    'Dracula',
    '#282a36',
    '#f8f8f2',
    '#ff79c6',
    '#21222c',
    '#ff5555',
    '#50fa7b',
    '#f1fa8c',
    '#6272a4',
    '#ff79c6',
    '#8be9fd',
    '#f8f8f2',
    'rgba(68,71,90,0.5)',
  ],
  [
    'monokai',
    'Monokai',
    '#272822',
    '#f8f8f2',
    '#f92672',
    '#272822',
    '#f92672',
    '#a6e22e',
    '#e6db74',
    '#66d9ef',
    '#ae81ff',
    '#a1efe4',
    '#f8f8f2',
    'rgba(73,72,62,0.5)',
  ],
  [
    'solarized',
    'Solarized',
    '#002b36',
    '#839496',
    '#859900',
    '#073642',
    '#dc322f',
    '#859900',
    '#b58900',
    '#268bd2',
    '#d33682',
    '#2aa198',
    '#eee8d5',
    'rgba(7,54,66,0.5)',
  ],
  [
    'nord',
    'Nord',
    '#2e3440',
    '#d8dee9',
    '#88c0d0',
    '#3b4252',
    '#bf616a',
    '#a3be8c',
    '#ebcb8b',
    '#81a1c1',
    '#b48ead',
    '#88c0d0',
    '#e5e9f0',
    'rgba(67,76,94,0.5)',
  ],
  [
    'onedark',
    'One Dark',
    '#282c34',
    '#abb2bf',
    '#528bff',
    '#282c34',
    '#e06c75',
    '#98c379',
    '#e5c07b',
    '#61afef',
    '#c678dd',
    '#56b6c2',
    '#abb2bf',
    'rgba(62,68,81,0.5)',
  ],
];

export const COLOR_SCHEMES: readonly ColorScheme[] = ROWS.map(
  ([id, name, background, foreground, cursor, black, red, green, yellow, blue, magenta, cyan, white, selection]) => ({
    id,
    name,
    background,
    foreground,
    cursor,
    black,
    red,
    green,
    yellow,
    blue,
    magenta,
    cyan,
    white,
    selection,
  }),
);

/** The scheme with that id; any other id gets the default one. */
export function schemeFor(id: string): ColorScheme {
  return COLOR_SCHEMES.find((scheme) => scheme.id === id) ?? COLOR_SCHEMES[0];
}

/** The widget palette: the scheme's colours, its normal colours repeated as bright ones, fixed bright black and white. */
export function paletteFor(id: string): ITheme {
  const scheme = schemeFor(id);
  return {
    background: scheme.background,
    foreground: scheme.foreground,
    cursor: scheme.cursor,
    selectionBackground: scheme.selection,
    black: scheme.black,
    red: scheme.red,
    green: scheme.green,
    yellow: scheme.yellow,
    blue: scheme.blue,
    magenta: scheme.magenta,
    cyan: scheme.cyan,
    white: scheme.white,
    brightBlack: '#64748b',
    brightRed: scheme.red,
    brightGreen: scheme.green,
    brightYellow: scheme.yellow,
    brightBlue: scheme.blue,
    brightMagenta: scheme.magenta,
    brightCyan: scheme.cyan,
    brightWhite: '#f8fafc',
  };
}
