// Export of the server list as a file download, and import from a chosen file.
import { Download, Upload } from 'lucide-react';
import { useRef, type ChangeEvent } from 'react';
import { alert, useStore } from '../../shell/pageContract';
import { exportFileName, exportText, planImport } from './serverListFile';

// Long enough for the download to have taken the data; the URL only pins a few kilobytes.
const RELEASE_URL_AFTER_MS = 60_000;

function offerDownload(fileName: string, content: string): void {
  const url = URL.createObjectURL(new Blob([content], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_URL_AFTER_MS);
}

async function readText(file: File): Promise<string | null> {
  try {
    return await file.text();
  } catch {
    return null;
  }
}

export function DataSection({ t }: { t: (id: string) => string }) {
  const serverCount = useStore((state) => state.servers.length);
  const picker = useRef<HTMLInputElement>(null);

  function exportServers(): void {
    offerDownload(exportFileName(new Date()), exportText(useStore.getState().servers));
  }

  async function importServers(event: ChangeEvent<HTMLInputElement>): Promise<void> {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Cleared so choosing the same file again fires another change.
    input.value = '';
    if (!file) return;
    const content = await readText(file);
    const { servers, addServer } = useStore.getState();
    const plan =
      content === null
        ? ({ ok: false } as const)
        : planImport(
            content,
            servers.map((server) => server.id),
          );
    if (!plan.ok) {
      alert(t('settings.importError'));
      return;
    }
    for (const record of plan.records) addServer(record);
    alert(`${plan.records.length}${t('settings.importSuccess')}`);
  }

  return (
    <div className="set-data">
      <div className="set-data-buttons">
        <button type="button" className="btn" data-testid="export-servers" onClick={exportServers}>
          <Download size={14} />
          {t('settings.export')}
        </button>
        <button type="button" className="btn" data-testid="import-servers" onClick={() => picker.current?.click()}>
          <Upload size={14} />
          {t('settings.import')}
        </button>
        <input ref={picker} type="file" accept=".json" hidden data-testid="import-file" onChange={(event) => void importServers(event)} />
      </div>
      <div className="set-data-count" data-testid="server-count">
        {serverCount} {t('settings.serverCount')}
      </div>
    </div>
  );
}
