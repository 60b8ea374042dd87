// What every page relies on, and the only road from a page to the core: the
// active server and its connected state, the data and action hooks, the
// runners, the quoting rule and the shared formatting helpers.
export { invoke, listen, isDesktopApp } from '../bridge/transport';
export { useStore, secretsLoaded } from '../store/appStore';
export { run, runResult, runMarked, runWithSecrets, errorText, type ActionOutcome, type CommandResult, type Secrets } from '../lib/run';
export { writeRootFile, DEFAULT_BACKUP_DIR, type RootFileOptions } from '../lib/rootFile';
export { runJob, followJob, findJobs, taskScript, aptGet, type JobResult, type JobState, type JobHandle, type FoundJob } from '../lib/job';
export { runSteps, type Step, type StepLogLine } from '../lib/steps';
export { runMysql, sqlIdentifier, sqlString, type DbLogin, type MysqlResult } from '../lib/mysql';
export { shellQuote, escapeSingleQuotes } from '../lib/quote';
export { formatBytes, percentOf, usageColor, newId, parseLeadingInt } from '../lib/format';
export { singleFlight } from '../lib/singleFlight';
export { useActiveServer, isActiveAndConnected, isConnected, useServerStatus, updateStatus, type ActiveServer } from '../lib/activeServer';
export { usePageData, type LoadContext, type PageData } from '../lib/usePageData';
export { useAction, type ActionContext, type Actions } from '../lib/useAction';
export { useLater } from '../lib/useLater';
export { alert, confirm, saveFileDialog } from '../bridge/dialogs';
export { PulseDot } from './PulseDot';
export { alertsChanged } from './useAlertCounts';
export { usePendingUpdates, type PendingUpdatesState } from './usePendingUpdates';
export { RefreshButton } from './RefreshButton';

/** The centred "서버에 연결하세요" shown by pages that need a connection. */
export function NotConnected({ icon }: { icon?: React.ReactNode }) {
  return (
    <div className="placeholder" data-testid="not-connected">
      {icon}
      <span>서버에 연결하세요</span>
    </div>
  );
}
