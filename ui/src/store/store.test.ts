import { describe, expect, it } from 'vitest';
import { BUILTIN_SNIPPETS } from './builtinSnippets';
import { createAppStore, mergeSnippets } from './store';
import { parsePersisted } from './persistence';
import { DEFAULT_SETTINGS, type ServerRecord } from './types';

const server = (id: string): ServerRecord => ({
  id,
  name: id,
  host: 'h',
  port: 22,
  username: 'u',
  auth_method: { type: 'Password', password: 'p' },
  root_method: { type: 'SudoSame' },
  tags: [],
  timeout: 30,
  keepalive: 60,
});

describe('reading the persisted record', () => {
  it.each([
    ['nothing stored', null, { servers: [], settings: {}, userSnippets: [] }],
    ['not JSON', '{oops', { servers: [], settings: {}, userSnippets: [] }],
    ['not an object', '[1,2]', { servers: [], settings: {}, userSnippets: [] }],
    [
      'servers not an array, the rest still taken',
      '{"servers":{"a":1},"settings":{"language":"en"},"userSnippets":[{"id":"x"}]}',
      { servers: [], settings: { language: 'en' }, userSnippets: [{ id: 'x' }] },
    ],
    ['settings not an object', '{"servers":[],"settings":"dark"}', { servers: [], settings: {}, userSnippets: [] }],
  ])('%s', (_name, text, expected) => {
    expect(parsePersisted(text)).toEqual(expected);
  });
});

describe('building the store', () => {
  it('starts with the defaults, the dark theme and the 110 built-in snippets on empty storage', () => {
    const state = createAppStore(parsePersisted(null)).getState();
    expect(state.servers).toEqual([]);
    expect(state.settings).toEqual(DEFAULT_SETTINGS);
    expect(state.commandSnippets).toHaveLength(110);
    expect(state.currentPage).toBe('dashboard');
    expect(state.activeServerId).toBeNull();
  });

  it('overlays stored settings on the defaults and keeps keys it does not know', () => {
    const state = createAppStore({ servers: [], settings: { language: 'ja', futureKey: [1] }, userSnippets: [] }).getState();
    expect(state.settings.language).toBe('ja');
    expect(state.settings.fontSize).toBe(13);
    expect(state.settings.futureKey).toEqual([1]);
  });

  it('drops user snippets that reuse a built-in id and puts the rest after the built-in ones', () => {
    const mine = { id: 'mine', name: 'n', command: 'c', category: '사용자', useSudo: false };
    const clash = { ...mine, id: 's1', name: 'not the built-in' };
    const merged = mergeSnippets([mine, clash]);
    expect(merged).toHaveLength(111);
    expect(merged[110]).toBe(mine);
    expect(merged.find((snippet) => snippet.id === 's1')).toBe(BUILTIN_SNIPPETS[0]);
  });
});

describe('store actions', () => {
  it('clears the active server only when the active one is removed', () => {
    const store = createAppStore({ servers: [server('a'), server('b')], settings: {}, userSnippets: [] });
    store.getState().setActiveServer('a');
    store.getState().removeServer('b');
    expect(store.getState().activeServerId).toBe('a');
    store.getState().removeServer('a');
    expect(store.getState().activeServerId).toBeNull();
    expect(store.getState().servers).toEqual([]);
  });

  it('merges a partial record into one server only', () => {
    const store = createAppStore({ servers: [server('a'), server('b')], settings: {}, userSnippets: [] });
    const untouched = store.getState().servers[1];
    store.getState().updateServer('a', { name: 'renamed', db_user: 'admin' });
    expect(store.getState().servers[0]).toMatchObject({ name: 'renamed', db_user: 'admin', host: 'h' });
    expect(store.getState().servers[1]).toBe(untouched);
  });

  it('adds and removes ids of the connected set', () => {
    const store = createAppStore({ servers: [], settings: {}, userSnippets: [] });
    store.getState().setConnected('a', true);
    store.getState().setConnected('b', true);
    store.getState().setConnected('a', false);
    expect([...store.getState().connectedServers]).toEqual(['b']);
  });
});
