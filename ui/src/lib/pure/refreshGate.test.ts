import { describe, expect, it } from 'vitest';
import { createRefreshGate } from './refreshGate';

// A refresh that ends when the test says so, recording which server it ran for.
function controlledRefresh() {
  const started: string[] = [];
  const finishers: Array<() => void> = [];
  const refresh = (serverId: string) => {
    started.push(serverId);
    return new Promise<void>((resolve) => finishers.push(resolve));
  };
  return { refresh, started, finish: (index: number) => finishers[index]() };
}

describe('createRefreshGate', () => {
  it('drops ticks while a refresh of the same server runs, and runs again once it ended', async () => {
    const { refresh, started, finish } = controlledRefresh();
    const gate = createRefreshGate(refresh);
    const first = gate.tick('a');
    const skipped = gate.tick('a');
    await skipped;
    expect(started).toEqual(['a']);
    finish(0);
    await first;
    const third = gate.tick('a');
    expect(started).toEqual(['a', 'a']);
    finish(1);
    await third;
  });

  it('keeps servers apart', async () => {
    const { refresh, started, finish } = controlledRefresh();
    const gate = createRefreshGate(refresh);
    const a = gate.tick('a');
    const b = gate.tick('b');
    expect(started).toEqual(['a', 'b']);
    finish(0);
    finish(1);
    await Promise.all([a, b]);
  });

  it('lets an asked-for refresh join the running one and end when it ends', async () => {
    const { refresh, started, finish } = controlledRefresh();
    const gate = createRefreshGate(refresh);
    const tick = gate.tick('a');
    let joinedEnded = false;
    const joined = gate.now('a').then(() => {
      joinedEnded = true;
    });
    await Promise.resolve();
    expect(started).toEqual(['a']);
    expect(joinedEnded).toBe(false);
    finish(0);
    await Promise.all([tick, joined]);
    expect(joinedEnded).toBe(true);
  });

  it('frees the server after a failed refresh', async () => {
    let calls = 0;
    const gate = createRefreshGate(async () => {
      calls += 1;
      throw new Error('lost');
    });
    await expect(gate.now('a')).rejects.toThrow('lost');
    await expect(gate.tick('a')).rejects.toThrow('lost');
    expect(calls).toBe(2);
  });
});

describe('again (after a change)', () => {
  it('reads once more after a running refresh, however often asked, and a tick meanwhile adds nothing', async () => {
    const { refresh, started, finish } = controlledRefresh();
    const gate = createRefreshGate(refresh);
    const before = gate.tick('a');
    const first = gate.again('a');
    const second = gate.again('a');
    await gate.tick('a');
    expect(started).toEqual(['a']);
    finish(0);
    await before;
    await Promise.resolve();
    await Promise.resolve();
    expect(started).toEqual(['a', 'a']);
    // The operator's refresh meanwhile joins the read that follows the change.
    const joined = gate.now('a');
    finish(1);
    await Promise.all([first, second, joined]);
    expect(started).toEqual(['a', 'a']);
  });

  it('reads at once when nothing runs', async () => {
    const { refresh, started, finish } = controlledRefresh();
    const gate = createRefreshGate(refresh);
    const done = gate.again('b');
    expect(started).toEqual(['b']);
    finish(0);
    await done;
  });
});
