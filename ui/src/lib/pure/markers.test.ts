import { describe, expect, it } from 'vitest';
import { lastLines, markerOutcome, statusOf, withoutMarkers } from './markers';

describe('markers', () => {
  it.each([
    ['done\nKOVRANE_OK\n', 'ok'],
    ['Failed to start x.service\nKOVRANE_FAIL\n', 'fail'],
    ['KOVRANE_OK\r\n', 'ok'],
    // A name that merely contains the word is not a marker.
    ["removed '/tmp/KOVRANE_OK.txt'\n", 'missing'],
    ['still working...\n[timeout]', 'missing'],
    ['', 'missing'],
    // The last marker decides (a step printed its own before the final one).
    ['KOVRANE_OK\nKOVRANE_FAIL', 'fail'],
  ])('%j is %s', (output, outcome) => expect(markerOutcome(output)).toBe(outcome));

  it('reads the exit status line, the last one winning', () => {
    expect(statusOf('x\nKOVRANE_RC=0\n')).toBe(0);
    expect(statusOf('KOVRANE_RC=1\nKOVRANE_RC=100')).toBe(100);
    expect(statusOf('KOVRANE_RC=\nKOVRANE_RC=x')).toBeNull();
    expect(statusOf(undefined)).toBeNull();
  });

  it('keeps what the command said without the markers, and its last lines', () => {
    const output = 'a\nb\nc\nKOVRANE_RC=1\nKOVRANE_FAIL\n';
    expect(withoutMarkers(output)).toBe('a\nb\nc');
    expect(lastLines(output, 2)).toBe('b\nc');
  });
});
