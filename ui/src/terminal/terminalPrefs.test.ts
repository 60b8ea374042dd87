import { describe, expect, it } from 'vitest';
import {
  favouritesText,
  fontFamilyFor,
  parseFavourites,
  parseSnippetExec,
  parseSnippetWidth,
  parseTermPrefs,
  termPrefsText,
} from './terminalPrefs';

describe('"kovrane-term"', () => {
  it.each([
    ['missing', null, { font: 'Cascadia Code', fontSize: 13, theme: 'dark' }],
    ['not JSON', '{font:', { font: 'Cascadia Code', fontSize: 13, theme: 'dark' }],
    ['not an object', '[1,2]', { font: 'Cascadia Code', fontSize: 13, theme: 'dark' }],
    ['JSON null', 'null', { font: 'Cascadia Code', fontSize: 13, theme: 'dark' }],
    ['complete', '{"font":"D2Coding","fontSize":16,"theme":"nord"}', { font: 'D2Coding', fontSize: 16, theme: 'nord' }],
    ['members default one by one', '{"fontSize":18}', { font: 'Cascadia Code', fontSize: 18, theme: 'dark' }],
    ['empty and zero members take defaults', '{"font":"","fontSize":0,"theme":""}', { font: 'Cascadia Code', fontSize: 13, theme: 'dark' }],
    ['mistyped members take defaults', '{"font":7,"fontSize":"16","theme":false}', { font: 'Cascadia Code', fontSize: 13, theme: 'dark' }],
    ['a size beyond the range is held at 22', '{"fontSize":40}', { font: 'Cascadia Code', fontSize: 22, theme: 'dark' }],
    ['a size below the range is held at 10', '{"fontSize":-4}', { font: 'Cascadia Code', fontSize: 10, theme: 'dark' }],
    [
      'an unknown scheme id is kept (it draws as the default)',
      '{"theme":"gruvbox"}',
      { font: 'Cascadia Code', fontSize: 13, theme: 'gruvbox' },
    ],
  ])('%s', (_, text, expected) => {
    expect(parseTermPrefs(text)).toEqual(expected);
  });

  it('writes all three members together and reads them back', () => {
    const prefs = { font: 'Fira Code', fontSize: 11, theme: 'dracula' };
    expect(termPrefsText(prefs)).toBe('{"font":"Fira Code","fontSize":11,"theme":"dracula"}');
    expect(parseTermPrefs(termPrefsText(prefs))).toEqual(prefs);
  });
});

describe('"kovrane-snip-w"', () => {
  it.each([
    [null, 260],
    ['', 260],
    ['abc', 260],
    ['0', 260],
    ['300', 300],
    [' 320px', 320],
    ['180', 180],
    ['450', 450],
    ['1000', 450],
    ['100', 180],
    ['-50', 180],
  ])('%j gives %i', (text, expected) => {
    expect(parseSnippetWidth(text)).toBe(expected);
  });
});

describe('"kovrane-snip-exec"', () => {
  it.each([
    ['true', true],
    ['false', false],
    ['TRUE', false],
    ['1', false],
    [null, false],
  ])('%j gives %s', (text, expected) => {
    expect(parseSnippetExec(text)).toBe(expected);
  });
});

describe('"kovrane-snip-fav"', () => {
  it.each([
    [null, []],
    ['not json', []],
    ['{"s1":true}', []],
    ['[]', []],
    ['["s1","n6","lx9k2abc"]', ['s1', 'n6', 'lx9k2abc']],
    ['["s1",2,null,"s1"]', ['s1']],
  ])('%j gives %j', (text, expected) => {
    expect([...parseFavourites(text)]).toEqual(expected);
  });

  it('stores the set as a JSON array', () => {
    expect(favouritesText(new Set(['s1', 'p5']))).toBe('["s1","p5"]');
  });
});

describe('the font stack', () => {
  it.each([
    ['Cascadia Code', "'Cascadia Code', 'Consolas', monospace"],
    ['D2Coding', "'D2Coding', 'Consolas', monospace"],
  ])('%s', (font, expected) => {
    expect(fontFamilyFor(font)).toBe(expected);
  });
});
