import { describe, expect, it } from 'vitest';
import {
  columns,
  keyValues,
  lineSplitter,
  lines,
  linesBetween,
  nonEmptyLines,
  sections,
  tagged,
  taggedLines,
  toInt,
  tokens,
} from './parse';

// What a login shell on a Debian server prints around a command's own output
// (a profile script's greeting, a sudo lecture), as seen in merged output.
const BANNER = 'Welcome to Debian GNU/Linux 12\r\n\r\nWe trust you have received the usual lecture\n';

describe('lines', () => {
  it.each([
    ['', []],
    ['a', ['a']],
    ['a\n', ['a']],
    ['a\r\nb\r\n', ['a', 'b']],
    ['a\n\nb', ['a', '', 'b']],
  ])('%j', (text, expected) => expect(lines(text)).toEqual(expected));

  it('takes null and undefined as no output', () => {
    expect(lines(null)).toEqual([]);
    expect(nonEmptyLines(undefined)).toEqual([]);
    expect(nonEmptyLines(' a \n\n  \nb')).toEqual(['a', 'b']);
  });
});

describe('columns', () => {
  it.each([
    ['-rw-r--r-- 1 root root 4 a  b', 6, ['-rw-r--r--', '1', 'root', 'root', '4', 'a  b']],
    ['  tcp   LISTEN 0  128  *:22  ', 3, ['tcp', 'LISTEN', '0  128  *:22']],
    ['one two', 3, null],
    ['one two ', 3, null],
    ['one', 1, ['one']],
    ['', 1, null],
  ])('%j into %d', (line, count, expected) => expect(columns(line, count)).toEqual(expected));

  it('splits tokens at runs of white space', () => {
    expect(tokens('  a \t b  ')).toEqual(['a', 'b']);
    expect(tokens('   ')).toEqual([]);
  });
});

describe('sections', () => {
  it('cuts both marker styles, ignores what stands before the first marker, trims each part', () => {
    const dashes = `${BANNER}---CPU---\n  12.5\n---MEM---\n1 2\n3 4\n\n---EMPTY---\n`;
    expect(Object.fromEntries(sections(dashes, 'dashes'))).toEqual({ CPU: '12.5', MEM: '1 2\n3 4', EMPTY: '' });
    const colons = `${BANNER}::WHO::\nroot pts/0\n::END::`;
    expect(Object.fromEntries(sections(colons, 'colons'))).toEqual({ WHO: 'root pts/0', END: '' });
  });

  it('finds a marker after output without a final line feed, takes only its own style and upper-case names, and the first part of a repeated name', () => {
    const text = '::A::\nno newline::B::\nb\n---C---\n::A::\nsecond\nfe80::1 ::lower::';
    expect(Object.fromEntries(sections(text, 'colons'))).toEqual({ A: 'no newline', B: 'b\n---C---' });
    expect(Object.fromEntries(sections(text, 'dashes'))).toEqual({ C: '::A::\nsecond\nfe80::1 ::lower::' });
    expect(sections('no markers at all', 'dashes').size).toBe(0);
  });
});

describe('tagged lines and key=value', () => {
  const output = `${BANNER}NGINX: 1.22.1\nPHP:8.2\nPHP: 8.1\nnot NGINX: 0\n`;
  it('reads tagged lines in order and ignores lines that merely contain the tag', () => {
    expect(taggedLines(output, 'PHP')).toEqual(['8.2', '8.1']);
    expect(tagged(output, 'NGINX')).toBe('1.22.1');
    expect(tagged(output, 'MYSQL')).toBeNull();
  });

  it('reads key=value lines, the value may hold "="', () => {
    const text = 'ActiveState=active\nType = oneshot\nExecStart=/bin/sh -c a=b\n=orphan\nno equals\nbad key=x\nActiveState=failed';
    expect(keyValues(text)).toEqual({ ActiveState: 'failed', Type: 'oneshot', ExecStart: '/bin/sh -c a=b' });
  });

  it('reads whole numbers with a fallback', () => {
    expect([toInt('42'), toInt(' 7 '), toInt('x'), toInt(null), toInt('x', -1)]).toEqual([42, 7, 0, 0, -1]);
  });
});

describe('linesBetween', () => {
  it('reads from the first opening line to the last closing line, so data that looks like the closing marker stays data', () => {
    expect(linesBetween('banner\n::LOG::\na\n::END::\nb\n::END::\n', '::LOG::', '::END::')).toEqual(['a', '::END::', 'b']);
    expect(linesBetween('::LOG::\na', '::LOG::', '::END::')).toBeNull();
    expect(linesBetween('a\n::END::', '::LOG::', '::END::')).toBeNull();
  });
});

describe('lineSplitter', () => {
  it('hands on whole lines as pieces arrive and keeps the unfinished one', () => {
    const seen: [string[], string][] = [];
    const split = lineSplitter((whole, partial) => seen.push([whole, partial]));
    for (const piece of ['first\nsec', 'ond\n', 'Waiting...', ' got it\n\n']) split(piece);
    expect(seen).toEqual([
      [['first'], 'sec'],
      [['second'], ''],
      [[], 'Waiting...'],
      [['Waiting... got it', ''], ''],
    ]);
  });
});
