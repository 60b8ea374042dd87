// Transport inside the desktop program: the host's "kovrane" object on the
// page's QWebChannel (slots invoke and ready, signals answer and event).
import { settleAnswer, type Backend, type EventSink, type Settle } from './messages';

interface QtSignal<A extends unknown[]> {
  connect(callback: (...args: A) => void): void;
}

interface KovraneHost {
  invoke(id: string, cmd: string, argsJson: string): void;
  ready(): void;
  answer: QtSignal<[string, string]>;
  event: QtSignal<[string, string]>;
}

interface QWebChannelInstance {
  objects: Record<string, unknown>;
}

type QWebChannelConstructor = new (transport: unknown, onReady: (channel: QWebChannelInstance) => void) => QWebChannelInstance;

declare global {
  interface Window {
    qt?: { webChannelTransport?: unknown };
    QWebChannel?: QWebChannelConstructor;
  }
}

// The host serves Qt's own client script beside the UI; it is loaded as a
// file from 'self' because the page's policy refuses inline and eval'd code.
const CHANNEL_SCRIPT = '/qwebchannel.js';

export function hasWebChannel(): boolean {
  return typeof window !== 'undefined' && window.qt?.webChannelTransport !== undefined;
}

function loadChannelScript(): Promise<QWebChannelConstructor> {
  if (window.QWebChannel) return Promise.resolve(window.QWebChannel);
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = CHANNEL_SCRIPT;
    script.onload = () => (window.QWebChannel ? resolve(window.QWebChannel) : reject(`${CHANNEL_SCRIPT}에 QWebChannel이 없습니다`));
    script.onerror = () => reject(`${CHANNEL_SCRIPT}를 불러오지 못했습니다`);
    document.head.appendChild(script);
  });
}

function openHost(deliver: EventSink, answers: Map<string, Settle>): Promise<KovraneHost> {
  return loadChannelScript().then(
    (QWebChannel) =>
      new Promise<KovraneHost>((resolve, reject) => {
        new QWebChannel(window.qt!.webChannelTransport, (channel) => {
          const host = channel.objects.kovrane as KovraneHost | undefined;
          if (!host) {
            reject('웹 채널에 kovrane 객체가 없습니다');
            return;
          }
          host.answer.connect((id, messageJson) => {
            const settle = answers.get(id);
            if (!settle) return;
            answers.delete(id);
            let message: unknown;
            try {
              message = JSON.parse(messageJson);
            } catch {
              message = undefined;
            }
            settleAnswer(message, settle);
          });
          host.event.connect((name, payloadJson) => {
            let payload: unknown;
            try {
              payload = JSON.parse(payloadJson);
            } catch {
              console.error(`event ${name} carried no JSON payload`);
              return;
            }
            deliver(name, payload);
          });
          // Only now: the host holds events back until the page says it listens.
          host.ready();
          resolve(host);
        });
      }),
  );
}

export function createWebChannelBackend(deliver: EventSink): Backend {
  const answers = new Map<string, Settle>();
  let nextId = 1;
  const host = openHost(deliver, answers).catch((cause: unknown) => {
    throw `데스크톱 연결을 준비하지 못했습니다: ${String(cause)}`;
  });
  // Reported through every call; not an unhandled rejection when none is made.
  host.catch(() => undefined);
  return {
    call(cmd, args) {
      return host.then(
        (kovrane) =>
          new Promise((resolve, reject) => {
            const id = String(nextId++);
            answers.set(id, { resolve, reject });
            kovrane.invoke(id, cmd, JSON.stringify(args));
          }),
      );
    },
    wantEvents() {
      // The channel is opened with the backend and stays for the page's life.
    },
  };
}
