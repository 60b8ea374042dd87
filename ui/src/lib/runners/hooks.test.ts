// @vitest-environment jsdom
// The data and action hooks on the real store, with loads and actions the test
// finishes when it wants to.
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useStore } from '../../store/appStore';
import { useAction } from './useAction';
import { usePageData, type LoadContext } from './usePageData';

function select(activeServerId: string | null, connected: string[]) {
  act(() => useStore.setState({ activeServerId, connectedServers: new Set(connected) }));
}

/** Loads that end when the test resolves them; each remembers its server. */
function controlledLoads<T>() {
  const calls: { serverId: string; resolve: (value: T) => void; reject: (error: unknown) => void; context: LoadContext<T> }[] = [];
  const load = (context: LoadContext<T>) =>
    new Promise<T>((resolve, reject) => calls.push({ serverId: context.serverId, resolve, reject, context }));
  return { load, calls };
}

function useData(load: (context: LoadContext<string[]>) => Promise<string[] | void>, intervalMs?: number) {
  const serverId = useStore((state) => state.activeServerId);
  const connected = useStore((state) => state.activeServerId !== null && state.connectedServers.has(state.activeServerId));
  return usePageData(serverId, connected, load, { initial: () => [], intervalMs });
}

describe('usePageData', () => {
  beforeEach(() => select('a', ['a', 'b']));
  afterEach(() => vi.useRealTimers());

  it('loads for the active server, reloads on a change, and drops the answer of the server left', async () => {
    const { load, calls } = controlledLoads<string[]>();
    const { result } = renderHook(() => useData(load));
    expect(calls.map((call) => call.serverId)).toEqual(['a']);
    expect(result.current.loading).toBe(true);

    select('b', ['a', 'b']);
    expect(calls.map((call) => call.serverId)).toEqual(['a', 'b']);
    await act(async () => calls[0].resolve(['of a']));
    expect(result.current.data).toEqual([]);
    await act(async () => calls[1].resolve(['of b']));
    expect(result.current).toMatchObject({ data: ['of b'], loading: false, error: null });

    // Disconnecting drops the data; reconnecting loads again.
    select('b', ['a']);
    expect(result.current.data).toEqual([]);
    select('b', ['a', 'b']);
    expect(calls).toHaveLength(3);
  });

  it('skips ticks while a load runs, and a refresh joins the running load', async () => {
    vi.useFakeTimers();
    const { load, calls } = controlledLoads<string[]>();
    const { result } = renderHook(() => useData(load, 1000));
    await act(async () => vi.advanceTimersByTime(3500));
    act(() => result.current.refresh());
    expect(calls).toHaveLength(1);
    await act(async () => calls[0].resolve(['first']));
    expect(result.current).toMatchObject({ data: ['first'], loading: false });
    await act(async () => vi.advanceTimersByTime(1000));
    expect(calls).toHaveLength(2);
  });

  it('keeps the data and tells the error when a load fails; applies parts through update', async () => {
    const { load, calls } = controlledLoads<string[]>();
    const { result } = renderHook(() => useData(load));
    await act(async () => calls[0].resolve(['kept']));
    act(() => result.current.refresh());
    await act(async () => calls[1].reject('서버에 연결되어 있지 않습니다'));
    expect(result.current).toMatchObject({ data: ['kept'], error: '서버에 연결되어 있지 않습니다', loading: false });

    act(() => result.current.refresh());
    act(() => calls[2].context.update((previous) => [...previous, 'part']));
    expect(result.current.data).toEqual(['kept', 'part']);
    expect(result.current.error).toBeNull();
  });

  it('says whether the active server has answered yet, so a page shows loading rather than an empty list', async () => {
    const { load, calls } = controlledLoads<string[]>();
    const { result } = renderHook(() => useData(load));
    expect(result.current).toMatchObject({ data: [], loaded: false });
    await act(async () => calls[0].resolve([]));
    expect(result.current).toMatchObject({ data: [], loaded: true });
    select('b', ['a', 'b']);
    expect(result.current.loaded).toBe(false);
    await act(async () => calls[1].reject('거부됨'));
    expect(result.current).toMatchObject({ loaded: true, error: '거부됨' });
  });

  it('after a change, reads again once the running load has ended', async () => {
    const { load, calls } = controlledLoads<string[]>();
    const { result } = renderHook(() => useData(load));
    act(() => result.current.reload());
    expect(calls).toHaveLength(1);
    await act(async () => calls[0].resolve(['before the change']));
    expect(calls).toHaveLength(2);
    await act(async () => calls[1].resolve(['after the change']));
    expect(result.current.data).toEqual(['after the change']);
  });

  it('applies nothing once the page is gone', async () => {
    const { load, calls } = controlledLoads<string[]>();
    const { unmount } = renderHook(() => useData(load));
    unmount();
    expect(calls[0].context.current()).toBe(false);
  });
});

function useActions() {
  const serverId = useStore((state) => state.activeServerId);
  const connected = useStore((state) => state.activeServerId !== null && state.connectedServers.has(state.activeServerId));
  return useAction<string>(serverId, connected);
}

describe('useAction', () => {
  beforeEach(() => select('a', ['a', 'b']));

  it('pins the server for the whole action, and one key runs once at a time', async () => {
    const { result } = renderHook(() => useActions());
    let finish = () => {};
    const seen: { serverId: string; current: boolean; connected: boolean }[] = [];
    let context: Parameters<Parameters<typeof result.current.start>[2]>[0] | undefined;
    act(() => {
      result.current.start('nginx', 'restart', async (given) => {
        context = given;
        await new Promise<void>((resolve) => (finish = resolve));
      });
    });
    expect(result.current.busy).toBe(true);
    expect(result.current.runningLabel('nginx')).toBe('restart');
    expect(result.current.runningLabels).toEqual([['nginx', 'restart']]);
    let again = true;
    act(() => {
      again = result.current.start('nginx', 'stop', async () => {});
    });
    expect(again).toBe(false);

    select('b', ['a', 'b']);
    seen.push({ serverId: context!.serverId, current: context!.current(), connected: context!.connected() });
    expect(seen).toEqual([{ serverId: 'a', current: false, connected: true }]);
    // On server b nothing of a's action shows.
    expect(result.current.busy).toBe(false);
    expect(result.current.runningLabels).toEqual([]);
    select('a', ['a', 'b']);
    expect(result.current.runningLabel('nginx')).toBe('restart');
    await act(async () => finish());
    expect(result.current.busy).toBe(false);
  });

  it('drops an action whose server disconnects, and lets the key start again', async () => {
    const { result } = renderHook(() => useActions());
    let context: { connected(): boolean } | undefined;
    act(() => {
      result.current.start('', 'run', async (given) => {
        context = given;
        await new Promise(() => {});
      });
    });
    select('a', ['b']);
    expect(result.current.busy).toBe(false);
    expect(context!.connected()).toBe(false);
    select('a', ['a', 'b']);
    let started = false;
    act(() => {
      started = result.current.start('', 'run', async () => {});
    });
    expect(started).toBe(true);
    await waitFor(() => expect(result.current.busy).toBe(false));
  });

  it('changes the label of a running action', async () => {
    const { result } = renderHook(() => useActions());
    let finish = () => {};
    act(() => {
      result.current.start('kill', 'asking', async ({ setLabel }) => {
        setLabel('killing');
        await new Promise<void>((resolve) => (finish = resolve));
      });
    });
    expect(result.current.runningLabel('kill')).toBe('killing');
    await act(async () => finish());
    expect(result.current.runningLabel('kill')).toBeUndefined();
  });
});
