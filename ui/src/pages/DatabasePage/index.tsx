// The Databases page: the server's MySQL or MariaDB through its command-line
// client: login settings, databases, tables in a paged editable grid,
// accounts and grants, the SQL console, dumps and restores. Everything the
// page holds belongs to one server: the view is made anew for each, so no
// form, draft or question of one server ever acts on another.
import { Database, Plus } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { TabBar, type Tab } from '../../components/TabBar';
import { EmptyState } from '../../components/EmptyState';
import {
  NotConnected,
  RefreshButton,
  confirm,
  formatBytes,
  invoke,
  isDesktopApp,
  useActiveServer,
  type ActiveServer,
} from '../../shell/pageContract';
import { BackupsTab, WorkList } from './Backups';
import { CreateDatabase } from './CreateDatabase';
import { DatabaseList } from './DatabaseList';
import './DatabasePage.css';
import { LoginBar, LoginPanel } from './LoginPanel';
import type { DbEntry } from './schema';
import { SqlTab } from './SqlTab';
import { TablesTab } from './TablesTab';
import { UsersTab } from './UsersTab';
import { useAccounts } from './useAccounts';
import { EMPTY_CREATE, useDatabases } from './useDatabases';
import { useDumps, type RestoreSource } from './useDumps';
import { useSqlConsole } from './useSqlConsole';
import { useTableBrowser } from './useTableBrowser';

type TabId = 'tables' | 'users' | 'query' | 'backups';
const TABS: readonly Tab<TabId>[] = [
  { id: 'tables', label: '테이블' },
  { id: 'users', label: '사용자' },
  { id: 'query', label: 'SQL' },
  { id: 'backups', label: '백업' },
];

type Server = NonNullable<ActiveServer['server']>;

function DatabaseView({ serverId, server }: { serverId: string; server: Server }) {
  const browser = useTableBrowser(serverId);
  const { openDatabase } = browser;
  const selected = browser.database;
  const onDropped = useCallback((name: string) => selected === name && openDatabase(null), [selected, openDatabase]);
  const top = useDatabases(serverId, onDropped);
  const { login, databases } = top.data;
  const names = databases.map((entry) => entry.name);
  const accounts = useAccounts(serverId, login.account, login.mariadb, names);
  // A statement of the console may have made or dropped a table.
  const sql = useSqlConsole(serverId, selected, browser.reloadTables);
  const dumps = useDumps(serverId, formatBytes);
  const [tab, setTab] = useState<TabId>('tables');
  const [createOpen, setCreateOpen] = useState(false);
  const [createForm, setCreateForm] = useState(EMPTY_CREATE);
  const picker = useRef<HTMLInputElement>(null);
  const restoreTarget = useRef<string | null>(null);

  const select = async (name: string) => {
    if (name !== selected && browser.hasDrafts && !(await confirm('저장하지 않은 변경이 있습니다. 버리고 다른 데이터베이스를 열까요?')))
      return;
    setTab('tables');
    if (name !== selected) openDatabase(name);
  };

  const chooseRestore = async (database: string) => {
    if (!isDesktopApp()) {
      restoreTarget.current = database;
      picker.current?.click();
      return;
    }
    const paths = await invoke<string[] | null>('dialog_open_files', { title: '복원할 SQL 파일 선택' }).catch(() => null);
    const path = paths?.[0];
    if (path) void dumps.restore(database, { path, name: path.split('/').pop() ?? path });
  };

  const onPicked = (files: FileList | null) => {
    const file = files?.[0];
    const database = restoreTarget.current;
    if (picker.current) picker.current.value = '';
    if (file && database !== null) void dumps.restore(database, { name: file.name, file } satisfies RestoreSource);
  };

  const onDump = (entry: DbEntry) => dumps.dump(entry.name, entry.tables);
  const selectedTable = browser.grid?.table ?? null;

  return (
    <div className="page db-page" data-testid="database-page">
      <header className="page-header">
        <Database size={18} className="db-title-icon" />
        <h1 className="page-title">데이터베이스</h1>
        {top.data.running && (
          <span className="badge badge-green" title={top.data.version} data-testid="db-running">
            <span className="dot db-running-dot" /> 실행 중
          </span>
        )}
        <span className="spacer" />
        <button type="button" className="btn btn-primary" onClick={() => setCreateOpen(true)} data-testid="db-create-open">
          <Plus size={14} /> DB 생성
        </button>
        <RefreshButton
          onClick={() => {
            top.refresh();
            browser.reloadTables();
          }}
          busy={top.loading}
          testId="db-refresh"
        />
      </header>

      {top.panelOpen ? (
        <LoginPanel server={server} login={login} onTest={top.test} onClose={top.closePanel} />
      ) : (
        <LoginBar server={server} login={login} onOpen={top.openPanel} />
      )}

      {createOpen && (
        <CreateDatabase
          form={createForm}
          busy={top.busy('create') !== undefined}
          onChange={setCreateForm}
          onCreate={() =>
            top.create(createForm, () => {
              setCreateForm(EMPTY_CREATE);
              setCreateOpen(false);
            })
          }
          onClose={() => setCreateOpen(false)}
        />
      )}

      <WorkList dumps={dumps} />

      <div className="db-body">
        <DatabaseList
          databases={databases}
          selected={selected}
          busy={(key) => top.busy(key) ?? dumps.busy(key)}
          onSelect={(name) => void select(name)}
          onDump={onDump}
          onRestore={(entry) => void chooseRestore(entry.name)}
          onDrop={top.drop}
        />
        <div className="card db-main">
          {selected === null ? (
            <EmptyState icon={<Database size={28} strokeWidth={1.5} />} text="왼쪽에서 데이터베이스를 선택하세요" />
          ) : (
            <>
              <div className="db-tabs">
                <TabBar<TabId> tabs={TABS} current={tab} onSelect={setTab} testPrefix="db-tab" />
                <span className="spacer" />
                <span className="db-selected ellipsis" data-testid="db-selected">
                  DB: <strong>{selected}</strong>
                </span>
              </div>
              {tab === 'tables' && <TablesTab browser={browser} />}
              {tab === 'users' && <UsersTab accounts={accounts} databases={names} loginAccount={login.account} />}
              {tab === 'query' && <SqlTab sql={sql} table={selectedTable} />}
              {tab === 'backups' && <BackupsTab dumps={dumps} database={selected} onRestoreUpload={() => void chooseRestore(selected)} />}
            </>
          )}
        </div>
      </div>
      <input
        ref={picker}
        type="file"
        accept=".sql,text/plain"
        hidden
        onChange={(event) => onPicked(event.target.files)}
        data-testid="db-restore-picker"
      />
    </div>
  );
}

export default function DatabasePage() {
  const { serverId, server, connected } = useActiveServer();
  if (!serverId || !server || !connected) return <NotConnected icon={<Database size={36} strokeWidth={1.5} />} />;
  return <DatabaseView key={serverId} serverId={serverId} server={server} />;
}
