import { describe, expect, it } from 'vitest';
import { sharedInFlight } from './singleFlight';

describe('sharedInFlight', () => {
  it('sends one call per key while it runs, and a new one after it ended', async () => {
    const sent: string[] = [];
    const answers: Array<() => void> = [];
    const fetch = sharedInFlight((key: string) => {
      sent.push(key);
      return new Promise<string>((resolve) => answers.push(() => resolve(`${key}#${sent.length}`)));
    });

    const first = fetch('a');
    const same = fetch('a');
    const other = fetch('b');
    expect(sent).toEqual(['a', 'b']);
    answers.forEach((answer) => answer());
    expect(await Promise.all([first, same, other])).toEqual(['a#2', 'a#2', 'b#2']);

    const later = fetch('a');
    expect(sent).toEqual(['a', 'b', 'a']);
    answers[2]();
    expect(await later).toBe('a#3');
  });

  it('lets every waiting caller see a failure, then tries again on the next call', async () => {
    let calls = 0;
    const fetch = sharedInFlight(async () => {
      calls += 1;
      if (calls === 1) throw new Error('no connection');
      return 'ok';
    });
    const results = await Promise.allSettled([fetch('s'), fetch('s')]);
    expect(results.map((result) => result.status)).toEqual(['rejected', 'rejected']);
    expect(await fetch('s')).toBe('ok');
    expect(calls).toBe(2);
  });
});
