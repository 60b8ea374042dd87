// What every page relies on, and the only road from a page to the core: the
// active server and its connected state, the data and action hooks, the
// runners, the quoting rule and the shared formatting helpers.
export { invoke, listen, isDesktopApp } from '../bridge/transport';
export { useStore, secretsLoaded } from '../store/appStore';
export { run, runResult, runMarked, runWithSecrets } from '../lib/runners/run';
export { errorText, type ActionOutcome, type CommandResult, type Secrets } from '../lib/pure/outcome';
export { writeRootFile } from '../lib/runners/rootFile';
export { DEFAULT_BACKUP_DIR, type RootFileOptions } from '../lib/pure/rootFileCommand';
export { runJob, followJob, findJobs } from '../lib/runners/job';
export { taskScript, aptGet, type JobResult, type JobState, type JobHandle, type FoundJob } from '../lib/pure/jobScript';
export { runSteps, type Step, type StepLogLine } from '../lib/runners/steps';
export {
  BASE64_LIMIT,
  cancelTransfer,
  checkRemoteSha,
  downloadFile,
  newTransferId,
  uploadBytes,
  uploadFile,
  watchProgress,
  type Moved,
  type Progress,
} from '../lib/runners/transfer';
export { runStream, type Stream, type StreamEnd } from '../lib/runners/stream';
export { runMysql } from '../lib/runners/mysql';
export { safeApply } from '../lib/runners/safeApply';
export { scanSites } from '../lib/runners/siteScan';
export { sqlIdentifier, sqlString, type DbLogin, type MysqlResult } from '../lib/pure/mysqlText';
export { shellQuote, escapeSingleQuotes } from '../lib/pure/quote';
export { formatBytes, percentOf, usageColor, newId, parseLeadingInt } from '../lib/pure/format';
export { singleFlight } from '../lib/pure/singleFlight';
export { lineSplitter } from '../lib/pure/parse';
export {
  useActiveServer,
  isActiveAndConnected,
  isConnected,
  useServerStatus,
  updateStatus,
  type ActiveServer,
} from '../lib/runners/activeServer';
export { usePageData, type LoadContext, type PageData } from '../lib/runners/usePageData';
export { useAction, type ActionContext, type Actions, type Report } from '../lib/runners/useAction';
export { useLater } from '../lib/runners/useLater';
export { saveFileDialog } from '../bridge/dialogs';
export { alert, confirm, prompt } from '../components/questions';
export { tell, type NoticeKind } from '../components/noticeCenter';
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
