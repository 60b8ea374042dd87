// The Sites page's data and actions: the scan through the page data hook;
// the editor and the removal card kept per server (what was opened for one
// server is shown, saved and run only for that server, and is still there
// when the operator comes back to it); every change pinned to its server.
import { useCallback } from 'react';
import {
  confirm,
  errorText,
  invoke,
  runMarked,
  runMysql,
  runSteps,
  safeApply,
  scanSites,
  useAction,
  usePageData,
  type ActionContext,
  type StepLogLine,
} from '../../shell/pageContract';
import { base64ToBytes } from '../../lib/pure/base64';
import { applyFailure, type ConfigChange } from '../../lib/pure/sites/safeApply';
import type { SiteScan, Site } from '../../lib/pure/sites/siteList';
import type { WebServer } from '../../lib/pure/sites/siteConfig';
import { decodeText, encodeText, type Eol } from '../../lib/pure/textFile';
import type { ServerRecord } from '../../store/types';
import { base64Body, base64ReadCommand } from './commands';
import { ServerViews, useServerView } from './useSiteViews';
import {
  databaseFactsSql,
  derivedDatabase,
  factsCommand,
  lineageCandidates,
  parseDatabaseFacts,
  parseFacts,
  type DatabaseFacts,
} from './facts';
import {
  canRun,
  initialSelection,
  normaliseRoot,
  removalLogger,
  removalOffer,
  removalSteps,
  selectAll,
  toggle,
  type Item,
  type Offer,
  type Selection,
} from './removal';

export interface EditorState {
  domain: string;
  webServer: WebServer;
  /** The file being edited, and the site's other files. */
  path: string;
  files: string[];
  content: string;
  /** The text last read or saved. */
  baseline: string;
  eol: Eol;
  message: { ok: boolean; text: string } | null;
}

export interface RemovalState {
  site: Site;
  loading: boolean;
  offer: Offer | null;
  /** Why the facts could not be gathered. */
  error: string;
  selection: Selection;
  log: StepLogLine[];
  /** The run ended (well or not). */
  ended: boolean;
}

interface ServerView {
  editor: EditorState | null;
  removal: RemovalState | null;
  /** A message about the last thing tried that has no card of its own (reading a file, moving backups). */
  note: { ok: boolean; text: string } | null;
  /** The configuration file being read for the editor. */
  opening: string | null;
}

const EMPTY_VIEW: ServerView = { editor: null, removal: null, note: null, opening: null };
const VIEWS = new ServerViews<ServerView>(EMPTY_VIEW);
const EMPTY_SCAN = (): SiteScan => ({ files: [], sites: [], backups: [] });

const SAVED_TEXT = '저장 완료. 문법 검사 통과, 서비스 reload 됨.';
const SAVED_NOT_RUNNING_TEXT = '저장 완료. 문법 검사 통과 (서비스가 실행 중이 아니어서 reload 하지 않음).';

/** A file's exact text: over SFTP as the login user, else as root through Base64. */
async function readConfig(serverId: string, path: string): Promise<{ text: string; eol: Eol } | { error: string }> {
  let bytes: Uint8Array;
  try {
    bytes = base64ToBytes(await invoke<string>('sftp_download', { serverId, remotePath: path }));
  } catch (sftpError) {
    const outcome = await runMarked(serverId, base64ReadCommand(path), { root: true });
    const body = outcome.ok ? base64Body(outcome.output) : null;
    if (body === null) return { error: outcome.error || errorText(sftpError) };
    bytes = base64ToBytes(body);
  }
  const decoded = decodeText(bytes);
  return decoded.ok ? decoded.value : { error: decoded.reason };
}

export function useSites(serverId: string | null, connected: boolean, server: ServerRecord | null) {
  const list = usePageData(serverId, connected, ({ serverId: id }) => scanSites(id), { initial: EMPTY_SCAN });
  const actions = useAction<string>(serverId, connected);
  const view = useServerView(VIEWS, serverId);
  const update = useCallback((id: string, change: (previous: ServerView) => ServerView) => VIEWS.update(id, change), []);

  const { start } = actions;
  const { refresh } = list;

  // ---- editor ------------------------------------------------------------

  const openEditor = useCallback(
    (site: Pick<Site, 'domain' | 'webServer' | 'files' | 'configPath'>, path = site.configPath) => {
      if (!serverId) return;
      const open = view.editor;
      const dirty = open !== null && open.content !== open.baseline;
      start(`open:${path}`, path, async ({ serverId: id }) => {
        if (dirty && !(await confirm(`"${open.domain}"의 저장하지 않은 변경을 버릴까요?`))) return;
        // The file asked for last is the one the editor shows, whichever read ends first.
        update(id, (previous) => ({ ...previous, opening: path }));
        const read = await readConfig(id, path).catch((error: unknown) => ({ error: errorText(error) }));
        update(id, (previous) => {
          if (previous.opening !== path) return previous;
          if ('error' in read) return { ...previous, opening: null, note: { ok: false, text: `설정 읽기 실패: ${read.error}` } };
          const editor: EditorState = {
            domain: site.domain,
            webServer: site.webServer,
            path,
            files: site.files,
            content: read.text,
            baseline: read.text,
            eol: read.eol,
            message: null,
          };
          return { ...previous, opening: null, editor, note: null };
        });
      });
    },
    [serverId, view.editor, start, update],
  );

  const editEditor = useCallback(
    (change: (editor: EditorState) => EditorState) => {
      if (serverId) update(serverId, (previous) => ({ ...previous, editor: previous.editor && change(previous.editor) }));
    },
    [serverId, update],
  );

  const closeEditor = useCallback(() => {
    if (serverId) update(serverId, (previous) => ({ ...previous, editor: null }));
  }, [serverId, update]);

  const save = useCallback(() => {
    const editor = view.editor;
    if (!serverId || !editor || editor.content === editor.baseline) return;
    const { path, content, eol, webServer } = editor;
    editEditor((current) => ({ ...current, message: null }));
    start('save', path, async ({ serverId: id, current }) => {
      const result = await safeApply(id, webServer, [{ write: path, content: encodeText(content, eol) }]);
      const message = result.ok
        ? { ok: true, text: result.state === 'not-running' ? SAVED_NOT_RUNNING_TEXT : SAVED_TEXT }
        : { ok: false, text: result.state === null ? `저장 실패: ${result.output}` : applyFailure(result) };
      update(id, (previous) =>
        previous.editor?.path === path
          ? { ...previous, editor: { ...previous.editor, message, baseline: result.ok ? content : previous.editor.baseline } }
          : previous,
      );
      if (result.ok && current()) refresh();
    });
  }, [serverId, view.editor, editEditor, start, update, refresh]);

  // ---- backups among the enabled files -----------------------------------

  const moveBackups = useCallback(() => {
    const backups = list.data.backups;
    if (backups.length === 0) return;
    start('backups', 'backups', async ({ serverId: id, current }) => {
      const failures: string[] = [];
      for (const webServer of ['nginx', 'apache'] as const) {
        const mine: ConfigChange[] = backups
          .filter((path) => path.startsWith(webServer === 'nginx' ? '/etc/nginx/' : '/etc/apache2/'))
          .map((path) => ({ remove: path }));
        if (mine.length === 0) continue;
        const result = await safeApply(id, webServer, mine);
        if (!result.ok) failures.push(result.state === null ? result.output : applyFailure(result));
      }
      const note =
        failures.length === 0
          ? { ok: true, text: '백업 파일을 /var/backups/kovrane 으로 옮겼습니다' }
          : { ok: false, text: `백업 파일 정리 실패: ${failures.join('\n')}` };
      update(id, (previous) => ({ ...previous, note }));
      if (current()) refresh();
    });
  }, [list.data.backups, start, update, refresh]);

  // ---- removal -------------------------------------------------------------

  const setRemoval = useCallback(
    (id: string, change: (removal: RemovalState) => RemovalState) =>
      update(id, (previous) => ({ ...previous, removal: previous.removal && change(previous.removal) })),
    [update],
  );

  const openRemoval = useCallback(
    (site: Site) => {
      if (!serverId || !server) return;
      const scan = list.data;
      const fresh: RemovalState = {
        site,
        loading: true,
        offer: null,
        error: '',
        selection: initialSelection(null),
        log: [],
        ended: false,
      };
      update(serverId, (previous) => ({ ...previous, removal: fresh }));
      // The facts are gathered against the scan the card was opened on.
      start(`facts:${site.domain}`, site.domain, async ({ serverId: id }) => {
        const root = site.documentRoot ? normaliseRoot(site.documentRoot) : '';
        const sharedFiles = site.files.filter((path) =>
          scan.files.find((file) => file.path === path)?.blocks.some((block) => !site.blocks.includes(block)),
        );
        const request = {
          root: root.startsWith('/') ? root : '',
          lineages: lineageCandidates(site),
          otherRoots: [
            ...new Set(
              scan.sites.filter((row) => row !== site && row.documentRoot.startsWith('/')).map((row) => normaliseRoot(row.documentRoot)),
            ),
          ],
          sharedFiles,
        };
        const derived = derivedDatabase(site.domain);
        try {
          const [shellOutput, database] = await Promise.all([
            runMarked(id, factsCommand(request), { root: true }),
            derived
              ? runMysql(id, server, databaseFactsSql(derived.dbName, derived.dbUser), { noColumnNames: true })
              : Promise.resolve(null),
          ]);
          if (!shellOutput.ok) throw new Error(shellOutput.error);
          const none: DatabaseFacts = { dbName: '', dbSize: '-', dbUser: '', otherRights: [] };
          const offer = removalOffer({
            site,
            files: scan.files,
            shell: parseFacts(shellOutput.output, request),
            database: database?.ok && derived ? parseDatabaseFacts(database.rows, derived) : none,
            dbError: database && !database.ok ? database.error : '',
            loginUser: server.username,
          });
          setRemoval(id, (removal) =>
            removal.site === site ? { ...removal, loading: false, offer, selection: initialSelection(offer) } : removal,
          );
        } catch (error) {
          setRemoval(id, (removal) =>
            removal.site === site ? { ...removal, loading: false, error: errorText(error) || '오류' } : removal,
          );
        }
      });
    },
    [serverId, server, list.data, start, update, setRemoval],
  );

  const closeRemoval = useCallback(() => {
    if (serverId && actions.runningLabel('remove') === undefined) update(serverId, (previous) => ({ ...previous, removal: null }));
  }, [serverId, actions, update]);

  const select = useCallback(
    (item: Item | 'all') => {
      if (!serverId) return;
      setRemoval(serverId, (removal) =>
        removal.offer === null
          ? removal
          : { ...removal, selection: item === 'all' ? selectAll(removal.offer) : toggle(removal.selection, item, removal.offer) },
      );
    },
    [serverId, setRemoval],
  );

  const remove = useCallback(() => {
    const removal = view.removal;
    if (!serverId || !server || !removal?.offer || !canRun(removal.selection)) return;
    const { site, offer, selection } = removal;
    start('remove', site.domain, async (context: ActionContext<string>) => {
      const id = context.serverId;
      let steps;
      try {
        steps = removalSteps(site, offer, selection, server);
      } catch (error) {
        setRemoval(id, (current) => ({ ...current, log: [{ kind: 'fail', text: `❌ 오류: ${errorText(error)}` }], ended: true }));
        return;
      }
      const summary = steps.map((step) => `• ${step.start.replace(/^\S+\s/, '')}`).join('\n');
      if (!(await confirm(`"${site.domain}" 사이트에서 다음을 삭제합니다. 되돌릴 수 없습니다.\n\n${summary}`))) return;
      const push = (line: StepLogLine) =>
        setRemoval(id, (current) => (current.site === site ? { ...current, log: [...current.log, line] } : current));
      const result = await runSteps(
        id,
        steps.map((step) => ({ label: step.start, command: step.command, root: true, secrets: step.secrets })),
        { onLog: removalLogger(steps, push), keepGoing: context.connected },
      );
      if (result.ok) {
        push({ kind: 'output', text: '' });
        push({ kind: 'ok', text: '🎉 삭제 완료' });
      }
      setRemoval(id, (current) => (current.site === site ? { ...current, ended: true } : current));
      if (context.current()) refresh();
    });
  }, [serverId, server, view.removal, start, setRemoval, refresh]);

  const dismissNote = useCallback(() => {
    if (serverId) update(serverId, (previous) => ({ ...previous, note: null }));
  }, [serverId, update]);

  return {
    scan: list.data,
    loading: list.loading,
    error: list.error,
    refresh,
    editor: view.editor,
    removal: view.removal,
    note: view.note,
    dismissNote,
    saving: actions.runningLabel('save') !== undefined,
    removing: actions.runningLabel('remove') !== undefined,
    movingBackups: actions.runningLabel('backups') !== undefined,
    openEditor,
    editEditor,
    closeEditor,
    save,
    moveBackups,
    openRemoval,
    closeRemoval,
    select,
    remove,
  };
}
