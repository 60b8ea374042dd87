// The page the virtual_table benchmark loads: 100,000 rows in the shared
// virtualised table (or, with #plain, the same rows as plain DOM rows for
// comparison), then a scripted scroll through the whole list.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { VirtualTable, type Column } from '../ui/src/components/VirtualTable';

interface Row {
  name: string;
  size: number;
  owner: string;
}

const COUNT = Number(new URLSearchParams(location.search).get('rows') ?? '100000');
const plain = location.hash === '#plain';

const rows: Row[] = Array.from({ length: COUNT }, (_, i) => ({ name: `file-${i}.log`, size: (i * 7919) % 1_000_000, owner: i % 3 ? 'www-data' : 'root' }));

const columns: Column<Row>[] = [
  { key: 'name', title: '이름', width: 'minmax(200px, 3fr)', render: (row) => row.name },
  { key: 'size', title: '크기', width: '120px', render: (row) => row.size, align: 'right' },
  { key: 'owner', title: '소유자', width: '120px', render: (row) => row.owner },
];

function Plain() {
  return (
    <div className="vt-body" style={{ height: '100%', overflowY: 'auto', contain: 'strict' }}>
      <table>
        <tbody>
          {rows.map((row) => (
            <tr key={row.name}>
              <td>{row.name}</td>
              <td>{row.size}</td>
              <td>{row.owner}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function App() {
  const [shown] = useState(rows);
  return plain ? <Plain /> : <VirtualTable rows={shown} columns={columns} rowKey={(row) => row.name} />;
}

declare global {
  interface Window {
    firstDraw?: number;
    scrollRun?: () => Promise<{ frames: number; worst: number; worstJump: number; p95: number; longTasks: number }>;
  }
}

const start = performance.now();
createRoot(document.getElementById('root')!).render(<App />);
// The first frame painted after the render: two animation frames later.
requestAnimationFrame(() => requestAnimationFrame(() => (window.firstDraw = performance.now() - start)));

window.scrollRun = async () => {
  const body = document.querySelector('.vt-body') as HTMLElement;
  const longTasks: number[] = [];
  const observer = new PerformanceObserver((list) => list.getEntries().forEach((entry) => longTasks.push(entry.duration)));
  observer.observe({ type: 'longtask' });
  const deltas: number[] = [];
  const jumps: number[] = [];
  const SWEEP = 600;
  const max = body.scrollHeight - body.clientHeight;
  // 600 frames across the whole list, then 60 jumps to random places.
  const targets = [...Array.from({ length: SWEEP }, (_, i) => (max * (i + 1)) / SWEEP), ...Array.from({ length: 60 }, () => Math.random() * max)];
  let last = performance.now();
  for (const target of targets) {
    body.scrollTop = target;
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const now = performance.now();
    (deltas.length < SWEEP ? deltas : jumps).push(now - last);
    last = now;
  }
  observer.disconnect();
  deltas.sort((a, b) => a - b);
  return { frames: deltas.length + jumps.length, worst: deltas[deltas.length - 1], worstJump: Math.max(...jumps), p95: deltas[Math.floor(deltas.length * 0.95)], longTasks: longTasks.length };
};
