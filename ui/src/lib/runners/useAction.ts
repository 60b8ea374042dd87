// A page's actions, and the one road every change takes. The server is taken
// once, when the action starts, and every command of the action goes to it,
// whatever the operator selects meanwhile. An action is keyed (one key per
// row, or one for the whole page): a key that is running cannot start again,
// and the operator is told so. When the action's server disconnects, the
// action is dropped: it no longer shows as running and its `connected()`
// turns false, so a multi-step run stops before its next step.
//
// A change runs through `context.change`: the command with its success
// marker, the page told of success or of the command's own words, and what
// changed reloaded. Whatever ends an action (a failure, a refusal, an error
// thrown by the task) reaches the operator; nothing is dropped in silence.
//
// Running actions belong to the page's scope (see pageScope.tsx), not to one
// drawing of it: after the operator looks at another server and comes back,
// an action still running shows so, and its outcome is told.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { confirm as ask, prompt as askText } from '../../components/questions';
import { tell } from '../../components/noticeCenter';
import type { NoticeKind } from '../../components/noticeCenter';
import { errorText, type ActionOutcome, type Secrets } from '../pure/outcome';
import { isActiveAndConnected, isConnected, useConnectedServers } from './activeServer';
import { usePageScope } from './pageScope';
import { runMarked } from './run';

export type Report = (kind: NoticeKind, text: string) => void;

export interface ActionOptions {
  /** Where the page shows how actions ended; the program's notices when not given. */
  report?: Report;
  /** Reloads what a change changed (the page data's `reload`). */
  reload?: () => void;
}

export interface ChangeOptions {
  /** Names the change in a failure: "{what} 실패: " and the command's own words. */
  what: string;
  /** Told on success (or made from the command's output); nothing is told when absent. */
  success?: string | ((output: string) => string);
  /** Run with root rights (the default) or as the login user. */
  root?: boolean;
  secrets?: Secrets;
  /** Reload after success (the default). */
  reload?: boolean;
}

export interface ActionContext<L> {
  /** The server pinned for the whole action. */
  serverId: string;
  /** The page is shown and the pinned server still connected: go on with the next command. */
  connected(): boolean;
  /** The page is shown and the pinned server is still the active one: show the outcome. */
  current(): boolean;
  /** Changes what the running action shows (e.g. after its confirmation). */
  setLabel(label: L): void;
  /** Tells the operator, while the action's server is the one shown. */
  report: Report;
  /** Reloads the page's data, while the action's server is the one shown. */
  reload(): void;
  /** Runs a changing command, judged by its marker, told and reloaded (see ChangeOptions); never rejects. */
  change(command: string, options: ChangeOptions): Promise<ActionOutcome>;
  /** Asks the operator; false once the action's server is no longer the one shown. */
  confirm(question: string): Promise<boolean>;
  /** Asks for a line of text; null when cancelled or the server is no longer the one shown. */
  prompt(question: string, initial?: string): Promise<string | null>;
}

export interface StartOptions {
  /** Names the action when its task fails unexpectedly; the label when it is a text. */
  what?: string;
  /** Not the operator's press (a job found running, say): a running key refuses without a word. */
  quiet?: boolean;
}

export interface Actions<L> {
  /** Some action of the active server is running. */
  busy: boolean;
  /** The label of the action running under `key` for the active server, undefined when none. */
  runningLabel(key?: string): L | undefined;
  /** Every action running for the active server: its key and label, in start order. */
  runningLabels: ReadonlyArray<readonly [string, L]>;
  /** Starts `task` unless `key` is already running (the operator is told); false when it did not start. */
  start(key: string, label: L, task: (context: ActionContext<L>) => Promise<void>, options?: StartOptions): boolean;
  /** Tells the operator now (a refused input, say), where the page's outcomes are told. */
  report: Report;
}

interface Running {
  serverId: string;
  label: unknown;
  token: object;
  /** Its server disconnected while it ran: nothing of it is shown any more. */
  dropped?: boolean;
}

/** The running actions of one page, and the drawings of it that are on screen now. */
interface Scope {
  table: Map<string, Running>;
  version: number;
  listeners: Set<() => void>;
  /** Each drawing's options; the newest last. */
  shown: Set<{ current: ActionOptions }>;
}

function newScope(): Scope {
  return { table: new Map(), version: 0, listeners: new Set(), shown: new Set() };
}

const named = new Map<string, Scope>();

function scopeNamed(name: string): Scope {
  let scope = named.get(name);
  if (!scope) {
    scope = newScope();
    named.set(name, scope);
  }
  return scope;
}

function publish(scope: Scope): void {
  scope.version += 1;
  for (const listener of scope.listeners) listener();
}

function newest(scope: Scope): ActionOptions | undefined {
  let last: ActionOptions | undefined;
  for (const entry of scope.shown) last = entry.current;
  return last;
}

function dropDisconnected(scope: Scope, connectedServers: ReadonlySet<string>): void {
  let dropped = false;
  for (const [key, entry] of scope.table) {
    if (!connectedServers.has(entry.serverId)) {
      entry.dropped = true;
      scope.table.delete(key);
      dropped = true;
    }
  }
  if (dropped) publish(scope);
}

function fullKey(serverId: string, key: string): string {
  return `${serverId}\u0000${key}`;
}

export const BUSY_TEXT = '이미 진행 중입니다';
export const NOT_CONNECTED_TEXT = '서버에 연결되어 있지 않습니다';

export function useAction<L = true>(serverId: string | null, connected: boolean, options: ActionOptions = {}): Actions<L> {
  const name = usePageScope();
  const [own] = useState(newScope);
  const scope = name === null ? own : scopeNamed(name);
  const sinks = useRef(options);
  useEffect(() => {
    sinks.current = options;
  });
  useEffect(() => {
    const mine = sinks;
    scope.shown.add(mine);
    return () => {
      scope.shown.delete(mine);
    };
  }, [scope]);
  const subscribe = useCallback(
    (listener: () => void) => {
      scope.listeners.add(listener);
      return () => scope.listeners.delete(listener);
    },
    [scope],
  );
  const version = useSyncExternalStore(subscribe, () => scope.version);
  const connectedServers = useConnectedServers();

  // A disconnected server's actions are dropped.
  useEffect(() => dropDisconnected(scope, connectedServers), [connectedServers, scope]);

  const here = useCallback<Report>(
    (kind, text) => {
      const sink = sinks.current.report;
      if (sink) sink(kind, text);
      else tell(kind, text, serverId);
    },
    [serverId],
  );

  const start = useCallback(
    (key: string, label: L, task: (context: ActionContext<L>) => Promise<void>, startOptions: StartOptions = {}): boolean => {
      const id = serverId;
      if (!id || !connected) {
        if (!startOptions.quiet) here('error', NOT_CONNECTED_TEXT);
        return false;
      }
      const slot = fullKey(id, key);
      const running = scope.table.get(slot);
      if (running) {
        if (!startOptions.quiet) here('info', typeof running.label === 'string' ? `${BUSY_TEXT}: ${running.label}` : BUSY_TEXT);
        return false;
      }
      const entry: Running = { serverId: id, label, token: {} };
      scope.table.set(slot, entry);
      publish(scope);
      const mine = () => scope.table.get(slot)?.token === entry.token;
      // Running, or ended on its own (what it tells once ended still counts); never once dropped.
      let ended = false;
      const live = () => !entry.dropped && (ended || mine());
      const shown = () => scope.shown.size > 0;
      const current = () => shown() && live() && isActiveAndConnected(id);
      const report: Report = (kind, text) => {
        if (!current()) return;
        const sink = newest(scope)?.report;
        if (sink) sink(kind, text);
        else tell(kind, text, id);
      };
      const reload = () => {
        if (current()) newest(scope)?.reload?.();
      };
      const context: ActionContext<L> = {
        serverId: id,
        connected: () => shown() && live() && isConnected(id),
        current,
        setLabel: (next) => {
          if (!mine()) return;
          entry.label = next;
          publish(scope);
        },
        report,
        reload,
        change: async (command, change) => {
          const outcome = await runMarked(id, command, { root: change.root ?? true, secrets: change.secrets });
          if (outcome.ok) {
            const text = typeof change.success === 'function' ? change.success(outcome.output) : change.success;
            if (text) report('success', text);
            if (change.reload !== false) reload();
          } else {
            report('error', `${change.what} 실패: ${outcome.error}`);
          }
          return outcome;
        },
        confirm: async (question) => (await ask(question, { serverId: id })) && current(),
        prompt: async (question, initial) => {
          const answer = await askText(question, { serverId: id, initial });
          return current() ? answer : null;
        },
      };
      const what = startOptions.what ?? (typeof label === 'string' ? label : '작업');
      void task(context)
        .catch((error: unknown) => report('error', `${what} 실패: ${errorText(error) || '오류'}`))
        .finally(() => {
          if (!mine()) return;
          ended = true;
          scope.table.delete(slot);
          publish(scope);
        });
      return true;
    },
    [serverId, connected, scope, here],
  );

  const runningLabels = useMemo(() => {
    void version;
    const prefix = serverId === null ? null : fullKey(serverId, '');
    return prefix === null
      ? []
      : [...scope.table]
          .filter(([slot]) => slot.startsWith(prefix))
          .map(([slot, entry]) => [slot.slice(prefix.length), entry.label as L] as const);
  }, [scope, serverId, version]);
  const runningLabel = useCallback((key = '') => runningLabels.find(([running]) => running === key)?.[1], [runningLabels]);
  const busy = runningLabels.length > 0;
  return { busy, runningLabel, runningLabels, start, report: here };
}
