// Transport in a plain browser: the dev relay's WebSocket, whose address
// (with its per-run token) reaches the page as "#relay=<url>".
import { settleAnswer, type Backend, type EventSink, type Settle } from './messages';

const FIRST_RETRY_MS = 500;
const LAST_RETRY_MS = 10_000;

export function relayUrlFromPage(): string | null {
  const hash = globalThis.location?.hash ?? '';
  return new URLSearchParams(hash.replace(/^#/, '')).get('relay');
}

// Error texts name the relay without its token.
function relayName(url: string): string {
  try {
    return new URL(url).host;
  } catch {
    return '잘못된 주소';
  }
}

type Waiting = Settle & { cmd: string };

export function createRelayBackend(url: string | null, deliver: EventSink, wantsEvents: () => boolean): Backend {
  let socket: WebSocket | null = null;
  let open = false;
  let nextId = 1;
  let retryMs = FIRST_RETRY_MS;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  const waiting = new Map<number, Waiting>();
  let outbox: string[] = [];

  function failAll(reason: (cmd: string) => string): void {
    const failed = [...waiting.values()];
    waiting.clear();
    outbox = [];
    for (const call of failed) call.reject(reason(call.cmd));
  }

  function receive(text: unknown): void {
    let message: unknown;
    try {
      message = JSON.parse(String(text));
    } catch {
      console.error('relay sent a line that is not JSON');
      return;
    }
    if (typeof message !== 'object' || message === null) return;
    if ('event' in message) {
      const { event, payload } = message as { event: unknown; payload: unknown };
      if (typeof event === 'string') deliver(event, payload);
      return;
    }
    const id = (message as { id?: unknown }).id;
    const call = typeof id === 'number' ? waiting.get(id) : undefined;
    if (!call) return;
    waiting.delete(id as number);
    settleAnswer(message, call);
  }

  function scheduleReconnect(): void {
    if (retryTimer !== undefined || !wantsEvents()) return;
    retryTimer = setTimeout(() => {
      retryTimer = undefined;
      connect();
    }, retryMs);
    retryMs = Math.min(retryMs * 2, LAST_RETRY_MS);
  }

  function connect(): void {
    if (socket || !url) return;
    if (retryTimer !== undefined) {
      clearTimeout(retryTimer);
      retryTimer = undefined;
    }
    const ws = new WebSocket(url);
    socket = ws;
    ws.onopen = () => {
      open = true;
      retryMs = FIRST_RETRY_MS;
      for (const text of outbox) ws.send(text);
      outbox = [];
    };
    ws.onmessage = (event) => receive(event.data);
    // A failed attempt is reported by the close that always follows.
    ws.onerror = () => undefined;
    ws.onclose = () => {
      const wasOpen = open;
      socket = null;
      open = false;
      failAll((cmd) =>
        wasOpen ? `릴레이 연결이 끊어져 ${cmd} 명령의 응답을 받지 못했습니다` : `릴레이에 연결할 수 없습니다 (${relayName(url)})`,
      );
      scheduleReconnect();
    };
  }

  return {
    call(cmd, args) {
      if (!url) {
        return Promise.reject('릴레이 주소가 없습니다: 페이지 주소에 #relay=ws://127.0.0.1:{포트}/?token={토큰} 을 붙이세요');
      }
      return new Promise((resolve, reject) => {
        const id = nextId++;
        waiting.set(id, { cmd, resolve, reject });
        const text = JSON.stringify({ id, cmd, args });
        if (open && socket) {
          socket.send(text);
        } else {
          outbox.push(text);
          connect();
        }
      });
    },
    wantEvents() {
      connect();
    },
  };
}
