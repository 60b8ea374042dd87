// The viewer's data: the tail of the chosen source, fetched when the choice,
// the line count or the server changes and on the refresh button. While live,
// one stream follows the source and appends what is written (nothing runs
// again and again on the server, nothing is written to its logs by the
// following); where there is nothing to follow or the stream ends, the tail
// is read every 3 seconds instead. A tick that finds a fetch running is
// dropped, so a slow server never piles up reads; a fetch whose choice changed
// while it ran reads again before it shows anything. A source whose file the
// server does not have shows (and follows) its journal share at once, and the
// server keeps that choice for the rest of the session.
import { useCallback, useEffect, useRef, useState } from 'react';
import { isActiveAndConnected, lineSplitter, run, runStream, singleFlight } from '../../shell/pageContract';
import { fileFollowCommand, fileTailCommand, journalFollowCommand, journalTailCommand } from './commands';
import { parseTail, type TailResult, type TailState } from './parse';
import { DEFAULT_LINE_COUNT, SOURCES, sourceById } from './sources';

export const LIVE_REFRESH_MS = 3000;

export interface ViewChoice {
  sourceId: string;
  /** The journal's share of the source instead of its file. */
  journal: boolean;
}

interface Shown {
  key: string;
  serverId: string;
  state: TailState;
  path: string;
  lines: string[];
  /** Older lines left out so the newest fit. */
  cut: number;
  /** The missing file whose journal share is shown instead, or null. */
  missing: string | null;
}

type Read = (TailResult & { missing: string | null }) | null;

/** Per server and source: the file it does not have, read from the journal instead (this session). */
const journalInstead = new Map<string, string>();

const keyOf = (choice: ViewChoice, count: number) => `${choice.sourceId}\u0000${choice.journal}\u0000${count}`;

export function useLogViewer(serverId: string | null, connected: boolean, login: string) {
  const [choice, setChoice] = useState<ViewChoice>({ sourceId: SOURCES[0].id, journal: false });
  const [count, setCount] = useState(DEFAULT_LINE_COUNT);
  const [live, setLive] = useState(true);
  const [shown, setShown] = useState<Shown | null>(null);
  const [loading, setLoading] = useState(false);
  const wanted = useRef({ choice, count, login });
  useEffect(() => {
    wanted.current = { choice, count, login };
  }, [choice, count, login]);
  // Paths the login user could not read on a server: those go through sudo from then on.
  const needsRoot = useRef(new Set<string>());
  const mounted = useRef(true);

  const read = useCallback(async (id: string, want: { choice: ViewChoice; count: number; login: string }): Promise<Read> => {
    const source = sourceById(want.choice.sourceId) ?? SOURCES[0];
    const insteadKey = `${id}\u0000${source.id}`;
    const tail = async (journal: boolean) => {
      const command = journal ? journalTailCommand(source.journal ?? '', want.count) : fileTailCommand(source, want.login, want.count);
      const rootKey = `${id}\u0000${source.id}\u0000${journal}`;
      let result = parseTail(await run(id, command, needsRoot.current.has(rootKey)));
      if (result?.state === 'root') {
        needsRoot.current.add(rootKey);
        result = parseTail(await run(id, command, true));
      }
      return result;
    };
    const missing = want.choice.journal ? null : (journalInstead.get(insteadKey) ?? null);
    if (want.choice.journal || missing !== null) {
      const result = await tail(true);
      return result && { ...result, missing };
    }
    const result = await tail(false);
    if (result?.state !== 'absent' || source.journal === null) return result && { ...result, missing: null };
    journalInstead.set(insteadKey, result.path);
    const journal = await tail(true);
    return journal && { ...journal, missing: result.path };
  }, []);

  const fetchNow = useSingleFetch(read, wanted, mounted, setShown, setLoading);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // A new choice, count or server reads at once.
  useEffect(() => {
    if (serverId && connected) void fetchNow(serverId);
  }, [serverId, connected, choice, count, fetchNow]);

  const refresh = useCallback(() => {
    if (serverId && connected) void fetchNow(serverId);
  }, [serverId, connected, fetchNow]);

  const key = keyOf(choice, count);
  const current = shown && shown.serverId === serverId && shown.key === key ? shown : null;

  // What the live view follows: the source as last read, once it was found.
  const followed = current?.state === 'ok' ? current.path : null;
  const followJournal = choice.journal || (current?.missing ?? null) !== null;
  useEffect(() => {
    if (!serverId || !connected || !live) return;
    const poll = () => window.setInterval(() => void fetchNow(serverId), LIVE_REFRESH_MS);
    if (followed === null) {
      const timer = poll();
      return () => window.clearInterval(timer);
    }
    const source = sourceById(choice.sourceId) ?? SOURCES[0];
    const command = followJournal ? journalFollowCommand(source.journal ?? '') : fileFollowCommand(followed);
    const root = needsRoot.current.has(`${serverId}\u0000${choice.sourceId}\u0000${followJournal}`);
    const append = (lines: string[]) => {
      if (lines.length === 0 || !isActiveAndConnected(serverId)) return;
      setShown((previous) =>
        previous && previous.serverId === serverId && previous.key === key
          ? { ...previous, lines: [...previous.lines, ...lines].slice(-count) }
          : previous,
      );
    };
    const stream = runStream(serverId, command, root, lineSplitter(append));
    let active = true;
    let timer: number | undefined;
    void stream.done
      .catch(() => undefined)
      .then(() => {
        // Ended on its own (the connection, the program): read every few seconds instead.
        if (active) timer = poll();
      });
    return () => {
      active = false;
      stream.stop();
      if (timer !== undefined) window.clearInterval(timer);
    };
  }, [serverId, connected, live, followed, followJournal, key, choice, count, fetchNow]);
  return { choice, setChoice, count, setCount, live, setLive, loading, refresh, result: current };
}

/**
 * One fetch per server at a time. It reads what is wanted when it starts and
 * again while the wish changed under it, then shows the answer if its server
 * is still the active, connected one. A failed read keeps the lines shown.
 */
function useSingleFetch(
  read: (id: string, want: { choice: ViewChoice; count: number; login: string }) => Promise<Read>,
  wanted: { readonly current: { choice: ViewChoice; count: number; login: string } },
  mounted: { readonly current: boolean },
  setShown: (shown: Shown) => void,
  setLoading: (loading: boolean) => void,
): (serverId: string) => Promise<void> {
  const [flight] = useState(() =>
    singleFlight(async (id: string) => {
      setLoading(true);
      try {
        await fetchUntilSettled(id);
      } finally {
        if (mounted.current) setLoading(false);
      }
    }),
  );
  async function fetchUntilSettled(id: string) {
    for (;;) {
      const want = wanted.current;
      const key = keyOf(want.choice, want.count);
      let result: Read;
      try {
        result = await read(id, want);
      } catch {
        return;
      }
      if (!mounted.current || !isActiveAndConnected(id)) return;
      if (keyOf(wanted.current.choice, wanted.current.count) !== key) continue;
      if (result) {
        const found = result;
        setShown({ key, serverId: id, state: found.state, path: found.path, lines: found.lines, cut: found.cut, missing: found.missing });
      }
      return;
    }
  }
  return flight;
}
