// The latest requests of the web server's access log, newest first.
import { Globe } from 'lucide-react';
import { ListPanel } from './InfoPanels';
import type { WebRequest } from './types';
import { statusBadgeClass } from './webLog';

export default function WebPanel({ requests }: { requests: WebRequest[] }) {
  return (
    <ListPanel icon={<Globe size={14} />} title=" 웹 접속자 (최근)" className="mon-panel-web" testId="mon-web">
      {requests.length === 0 ? (
        <div className="mon-empty">
          웹 로그 없음
          <div className="mon-empty-note">(nginx/apache 로그 필요)</div>
        </div>
      ) : (
        requests.map((request, index) => (
          <div className="mon-web-row" key={index}>
            <div className="mon-web-line">
              <span className="mono ellipsis mon-row-main">{request.ip}</span>
              <span className={`badge mon-status ${statusBadgeClass(request.status)}`}>{request.status}</span>
            </div>
            <div className="mon-web-line">
              <span className="mono ellipsis mon-web-url" title={request.url}>
                {request.url}
              </span>
              <span className="mono mon-row-side">{request.time}</span>
            </div>
          </div>
        ))
      )}
    </ListPanel>
  );
}
