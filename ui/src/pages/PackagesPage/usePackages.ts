// The Packages page's state: the scan through the page data hook, one install
// or removal at a time through the action hook (pinned to its server), each
// run as a detached job whose progress shows on the entry's card. A job still
// running on the server when the page opens (after a reconnect, or the page
// left and opened again) is picked up and followed to its end.
import { useCallback, useEffect, useState } from 'react';
import {
  errorText,
  findJobs,
  followJob,
  isActiveAndConnected,
  run,
  runJob,
  useAction,
  usePageData,
  type FoundJob,
  type JobResult,
  type JobState,
} from '../../shell/pageContract';
import { CATALOGUE, type CatalogueEntry } from './catalogue';
import {
  checkCommand,
  indexUpdateScript,
  installPreviewCommand,
  installScript,
  removalPreviewCommand,
  removeScript,
  scanCommand,
} from './commands';
import {
  bridgeFailure,
  INDEX_UPDATED,
  indexUpdateFailure,
  jobOutcome,
  refusedInstall,
  refusedRemoval,
  type Outcome,
  type PackageAction,
} from './outcome';
import {
  aptComplaints,
  aptErrors,
  checkAnswer,
  entryState,
  parseRemovalPreview,
  parseScan,
  simulatedRemovals,
  staleIndex,
  type EntryState,
} from './parse';

interface ScanData {
  /** State by check name; empty until a scan answered. */
  states: ReadonlyMap<string, EntryState>;
  scanned: boolean;
  /** Package jobs found on the server. */
  found: readonly FoundJob[];
}

const empty = (): ScanData => ({ states: new Map(), scanned: false, found: [] });

export interface Running {
  checkName: string;
  action: PackageAction;
}

/** What a job of an entry does: the action itself, or the package-list refresh before an install is tried again. */
export type Step = PackageAction | 'update';

export interface Progress extends JobState {
  checkName: string;
  step: Step;
  /** The package lists were refreshed before this step (an install tried again). */
  indexUpdated?: boolean;
}

export interface Confirmation {
  checkName: string;
  removals: string[];
}

const ACTION_KEY = 'package';

async function scan(serverId: string): Promise<ScanData> {
  const result = parseScan(await run(serverId, scanCommand()));
  if (!result) throw new Error('설치 상태를 확인하지 못했습니다');
  const states = new Map<string, EntryState>();
  for (const entry of CATALOGUE) states.set(entry.checkName, entryState(entry, result));
  // Jobs are root's: a server without a root method has none to pick up.
  const found = await findJobs(serverId, 'packages:', true).catch(() => []);
  return { states, scanned: true, found };
}

function entryOf(checkName: string): CatalogueEntry | undefined {
  return CATALOGUE.find((entry) => entry.checkName === checkName);
}

export function usePackages(serverId: string | null, connected: boolean) {
  const data = usePageData<ScanData>(serverId, connected, ({ serverId: id }) => scan(id), { initial: empty });
  const actions = useAction<Running>(serverId, connected);
  const [outcomes, setOutcomes] = useState<ReadonlyMap<string, Outcome>>(new Map());
  const [progress, setProgress] = useState<Progress | null>(null);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [previewing, setPreviewing] = useState<string | null>(null);

  // Outcomes and questions belong to the server they were shown for.
  const [scope, setScope] = useState(serverId);
  if (scope !== serverId) {
    setScope(serverId);
    setOutcomes(new Map());
    setProgress(null);
    setConfirmation(null);
    setPreviewing(null);
  }

  const { refresh } = data;
  const { start } = actions;

  const setOutcome = useCallback((checkName: string, outcome: Outcome) => {
    setOutcomes((previous) => new Map(previous).set(checkName, outcome));
  }, []);

  /** After a job ended (or the page stopped following it): checks the package and posts the outcome. */
  const finish = useCallback(
    async (id: string, entry: CatalogueEntry, action: PackageAction, result: JobResult, current: () => boolean, note?: string) => {
      let present: boolean | null = null;
      if (result.status === 0) {
        try {
          present = checkAnswer(await run(id, checkCommand(entry)));
        } catch (error) {
          if (current()) {
            setProgress(null);
            setOutcome(entry.checkName, { ...bridgeFailure(errorText(error)), note });
          }
          return;
        }
      }
      if (!current()) return;
      setProgress(null);
      setOutcome(entry.checkName, { ...jobOutcome(action, result, present), note });
      refresh();
    },
    [refresh, setOutcome],
  );

  /** Runs a job of an entry with its progress on the entry's card; answers how it ended. */
  const runEntryJob = useCallback(
    (id: string, entry: CatalogueEntry, step: Step, script: string, live: () => boolean, current: () => boolean, indexUpdated = false) => {
      const show = (state: JobState) => current() && setProgress({ checkName: entry.checkName, step, indexUpdated, ...state });
      show({ status: null, tail: [] });
      return runJob(id, script, { root: true, keepPolling: live, onProgress: show });
    },
    [],
  );

  const install = useCallback(
    (entry: CatalogueEntry) => {
      start(ACTION_KEY, { checkName: entry.checkName, action: 'install' }, async ({ serverId: id, connected: live, current }) => {
        setOutcomes((previous) => {
          const next = new Map(previous);
          next.delete(entry.checkName);
          return next;
        });
        const post = (outcome: Outcome) => {
          if (!current()) return;
          setProgress(null);
          setOutcome(entry.checkName, outcome);
        };
        /**
         * One try. `note` is given once the package lists were refreshed;
         * before that, a failure that fresh lists could mend posts nothing
         * and answers true.
         */
        const attempt = async (note?: string): Promise<boolean> => {
          const mayRefresh = note === undefined;
          if (!entry.installCmd) {
            // Nothing is installed that would take another package along.
            const preview = await run(id, installPreviewCommand(entry));
            const removals = simulatedRemovals(preview);
            if (removals.length > 0) {
              post(refusedInstall(removals));
              return false;
            }
            const errors = aptErrors(preview);
            if (errors.length > 0) {
              if (mayRefresh && staleIndex(preview)) return true;
              post({ ...bridgeFailure(errors.join(' ')), note });
              // The lists were read again: so is what the server can install.
              if (!mayRefresh) refresh();
              return false;
            }
          }
          const result = await runEntryJob(id, entry, 'install', installScript(entry), live, current, !mayRefresh);
          if (mayRefresh && result.status && staleIndex(result.tail.join('\n'))) return true;
          await finish(id, entry, 'install', result, current, note);
          return false;
        };
        try {
          if (!(await attempt())) return;
          // Missing or stale package lists: refreshed once, then the install is tried again.
          const update = await runEntryJob(id, entry, 'update', indexUpdateScript(entry), live, current);
          if (update.status !== 0) return post(indexUpdateFailure(update));
          // What the refresh complained of explains a retry that fails anyway.
          await attempt([INDEX_UPDATED, ...aptComplaints(update.tail.join('\n')).slice(0, 2)].join(' — '));
        } catch (error) {
          post(bridgeFailure(errorText(error)));
        }
      });
    },
    [start, runEntryJob, finish, refresh, setOutcome],
  );

  /** The first click on "제거": finds what the removal would take along, then asks. */
  const askRemove = useCallback(
    (entry: CatalogueEntry) => {
      if (!serverId || previewing || actions.busy) return;
      setConfirmation(null);
      if (entry.installCmd) {
        setConfirmation({ checkName: entry.checkName, removals: [`${entry.name} (npm)`] });
        return;
      }
      const id = serverId;
      setPreviewing(entry.checkName);
      // The answer counts only while its server is still the one shown.
      const show = (outcome: Outcome) => isActiveAndConnected(id) && setOutcome(entry.checkName, outcome);
      run(id, removalPreviewCommand(entry))
        .then((output) => {
          if (!isActiveAndConnected(id)) return;
          const preview = parseRemovalPreview(output);
          if (preview.error) show(bridgeFailure(preview.error));
          else if (preview.refused.length > 0) show(refusedRemoval(preview.refused));
          else if (preview.removals.length === 0) show({ ok: false, text: '제거할 패키지가 없습니다' });
          else setConfirmation({ checkName: entry.checkName, removals: preview.removals });
        })
        .catch((error: unknown) => show(bridgeFailure(errorText(error))))
        .finally(() => setPreviewing(null));
    },
    [serverId, previewing, actions.busy, setOutcome],
  );

  const confirmRemove = useCallback(() => {
    const asked = confirmation;
    const entry = asked && entryOf(asked.checkName);
    setConfirmation(null);
    if (!asked || !entry) return;
    start(ACTION_KEY, { checkName: entry.checkName, action: 'remove' }, async ({ serverId: id, connected: live, current }) => {
      try {
        const result = await runEntryJob(id, entry, 'remove', removeScript(entry, entry.installCmd ? [] : asked.removals), live, current);
        await finish(id, entry, 'remove', result, current);
      } catch (error) {
        if (current()) {
          setProgress(null);
          setOutcome(entry.checkName, bridgeFailure(errorText(error)));
        }
      }
    });
  }, [confirmation, start, runEntryJob, finish, setOutcome]);

  // A package job found on the server that this page is not following: follow it.
  const found = data.data.found;
  useEffect(() => {
    for (const job of found) {
      const [, action, checkName] = job.task.split(':');
      const entry = entryOf(checkName);
      if (!entry || (action !== 'install' && action !== 'remove' && action !== 'update')) continue;
      start(
        ACTION_KEY,
        { checkName, action: action === 'update' ? 'install' : action },
        async ({ serverId: id, connected: live, current }) => {
          setProgress({ checkName, step: action, status: job.status, tail: [] });
          const followed = await followJob(
            { serverId: id, dir: job.dir, root: true },
            { keepPolling: live, onProgress: (state) => current() && setProgress({ checkName, step: action, ...state }) },
          );
          if (action !== 'update') return finish(id, entry, action, followed, current);
          // The install it ran for was lost with the page: the operator installs again, on fresh lists.
          if (!current()) return;
          setProgress(null);
          if (followed.status !== 0) setOutcome(checkName, indexUpdateFailure(followed));
          refresh();
        },
      );
      return;
    }
  }, [found, start, finish, refresh, setOutcome]);

  return {
    states: data.data.states,
    scanned: data.data.scanned,
    scanning: data.loading,
    scanError: data.error,
    refresh,
    running: actions.runningLabel(ACTION_KEY),
    busy: actions.busy,
    outcomes,
    progress,
    confirmation,
    previewing,
    install,
    askRemove,
    confirmRemove,
    cancelRemove: () => setConfirmation(null),
  };
}
