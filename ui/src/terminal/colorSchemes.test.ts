import { describe, expect, it } from 'vitest';
import { COLOR_SCHEMES, paletteFor } from './colorSchemes';

describe('colour schemes', () => {
  it('offers the six schemes in menu order', () => {
    expect(COLOR_SCHEMES.map((scheme) => [scheme.id, scheme.name])).toEqual([
      ['dark', 'Default'],
      ['dracula', 'Dracula'],
      ['monokai', 'Monokai'],
      ['solarized', 'Solarized'],
      ['nord', 'Nord'],
      ['onedark', 'One Dark'],
    ]);
  });

  it.each([
    ['nord', 'nord'],
    ['solarized', 'solarized'],
    ['gruvbox', 'dark'],
    ['', 'dark'],
  ])('palette of %j is the palette of %j', (id, schemeId) => {
    const scheme = COLOR_SCHEMES.find((entry) => entry.id === schemeId)!;
    expect(paletteFor(id)).toEqual({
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
    });
  });

  it('draws the default scheme as the table gives it', () => {
    expect(paletteFor('dark')).toMatchObject({
      background: '#0a0c12',
      foreground: '#e2e8f0',
      cursor: '#22c55e',
      selectionBackground: 'rgba(99,102,241,0.3)',
      black: '#1a1d2e',
      magenta: '#a855f7',
    });
  });
});
