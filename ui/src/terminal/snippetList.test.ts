import { describe, expect, it } from 'vitest';
import { BUILTIN_SNIPPETS } from '../store/builtinSnippets';
import type { Snippet } from '../store/types';
import {
  FAVOURITES,
  filterFromValue,
  filterValue,
  selectSnippets,
  snippetCategories,
  snippetFromForm,
  snippetText,
  type SnippetFilter,
} from './snippetList';

const mine: Snippet[] = [
  { id: 'lx1abc', name: '배포 로그', command: 'tail -n 50 /srv/app/DEPLOY.log', category: '배포', useSudo: false },
  { id: 'lx2abc', name: 'Df 요약', command: 'df -h / | tail -1', category: '사용자', useSudo: true },
];
const snippets = [...BUILTIN_SNIPPETS, ...mine];
const ids = (list: Snippet[]) => list.map((snippet) => snippet.id);
const none = new Set<string>();

describe('the listed snippets', () => {
  const cases: Array<[string, string, SnippetFilter, Set<string>, string[]]> = [
    ['no favourites: the first 25 in store order', '', FAVOURITES, none, ids(BUILTIN_SNIPPETS.slice(0, 25))],
    ['favourites in store order, not in starring order', '', FAVOURITES, new Set(['lx1abc', 'n6', 's2']), ['s2', 'n6', 'lx1abc']],
    ['favourites that no longer exist count as none', '', FAVOURITES, new Set(['gone']), ids(BUILTIN_SNIPPETS.slice(0, 25))],
    ['all', '', { kind: 'all' }, new Set(['s1']), ids(snippets)],
    ['one category', '', { kind: 'category', name: 'Git' }, none, ['g1', 'g2']],
    ['a category shared by built-in and own snippets', '', { kind: 'category', name: '사용자' }, none, ['u1', 'u2', 'u3', 'u4', 'lx2abc']],
    ['a category nobody has', '', { kind: 'category', name: '없음' }, none, []],
    ['search ignores letter case in commands', 'DF', { kind: 'all' }, none, ['s1', 'c3', 'f3', 'lx2abc']],
    ['search looks at names too, over any chosen list', '로그 정리', { kind: 'category', name: 'Git' }, none, ['lc4', 'lc7']],
    ['search matches Korean names', '재부팅', FAVOURITES, none, ['s10', 'sv6']],
    ['search is taken as typed, blanks included', 'tail -n', FAVOURITES, none, ['lx1abc']],
    ['a search of only blanks shows the chosen list', '   ', { kind: 'category', name: 'Git' }, none, ['g1', 'g2']],
    ['nothing found', 'zzzz', { kind: 'all' }, none, []],
  ];
  it.each(cases)('%s', (_, search, filter, favourites, expected) => {
    expect(ids(selectSnippets(snippets, { search, filter, favourites }))).toEqual(expected);
  });

  it('lists categories in the order they first appear', () => {
    expect(snippetCategories(snippets)).toEqual([
      '시스템',
      '프로세스',
      '네트워크',
      '웹서버',
      '데이터베이스',
      '로그',
      '패키지',
      '보안',
      'Docker',
      'PM2/Node',
      '파일/디스크',
      '로그 정리',
      '서버 관리',
      '백업',
      'SSL',
      'Git',
      '사용자',
      '성능',
      '네트워크 진단',
      '자동화',
      '배포',
    ]);
  });

  it.each<[string, SnippetFilter]>([
    ['favourites', FAVOURITES],
    ['all', { kind: 'all' }],
    ['cat:PM2/Node', { kind: 'category', name: 'PM2/Node' }],
    ['cat:cat:odd', { kind: 'category', name: 'cat:odd' }],
  ])('drop-down value %j', (value, filter) => {
    expect(filterValue(filter)).toBe(value);
    expect(filterFromValue(value)).toEqual(filter);
  });
});

describe('the text a snippet sends', () => {
  const l6 = BUILTIN_SNIPPETS.find((snippet) => snippet.id === 'l6')!;
  it.each([
    ['paste', { command: 'df -h', useSudo: false }, false, 'df -h'],
    ['run', { command: 'df -h', useSudo: false }, true, 'df -h\n'],
    ['root snippet, paste', { command: 'ss -tlnp', useSudo: true }, false, 'sudo ss -tlnp'],
    ['root snippet, run', { command: 'ss -tlnp', useSudo: true }, true, 'sudo ss -tlnp\n'],
    ['a chained root command runs whole under sudo', l6, true, "sudo sh -c 'lastb -20 2>/dev/null || echo '\\''접근 불가'\\'''\n"],
    [
      'root snippet with &&',
      { command: 'apt update && apt upgrade -y', useSudo: true },
      false,
      "sudo sh -c 'apt update && apt upgrade -y'",
    ],
    [
      'root snippet with a redirection',
      { command: 'echo 3 > /proc/sys/vm/drop_caches', useSudo: true },
      false,
      "sudo sh -c 'echo 3 > /proc/sys/vm/drop_caches'",
    ],
  ])('%s', (_, snippet, runMode, expected) => {
    expect(snippetText(snippet, runMode)).toBe(expected);
  });
});

describe('the add form', () => {
  it.each([
    [
      'trimmed name and command',
      { name: '  로그 ', command: ' tail -f x \n', category: ' 배포 ', useSudo: true },
      { id: 'new1', name: '로그', command: 'tail -f x', category: '배포', useSudo: true },
    ],
    [
      'no category gives "사용자"',
      { name: 'a', command: 'b', category: '', useSudo: false },
      { id: 'new1', name: 'a', command: 'b', category: '사용자', useSudo: false },
    ],
    ['a name of blanks saves nothing', { name: '   ', command: 'ls', category: '', useSudo: false }, null],
    ['a command of blanks saves nothing', { name: 'x', command: ' \t', category: '', useSudo: false }, null],
  ])('%s', (_, form, expected) => {
    expect(snippetFromForm(form, 'new1')).toEqual(expected);
  });
});
