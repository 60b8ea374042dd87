// The one answer shape both transports carry: {"ok": value} or {"err": "text"}.

export type Settle = {
  resolve: (value: unknown) => void;
  reject: (error: string) => void;
};

export const MALFORMED_ANSWER = '응답 형식 오류: {"ok": 값} 또는 {"err": 문자열} 형태가 아닙니다';

export function settleAnswer(message: unknown, settle: Settle): void {
  if (typeof message === 'object' && message !== null && !Array.isArray(message)) {
    if ('err' in message) {
      const err = (message as { err: unknown }).err;
      settle.reject(typeof err === 'string' ? err : JSON.stringify(err));
      return;
    }
    if ('ok' in message) {
      settle.resolve((message as { ok: unknown }).ok);
      return;
    }
  }
  settle.reject(MALFORMED_ANSWER);
}

export type EventSink = (name: string, payload: unknown) => void;

export interface Backend {
  call(cmd: string, args: object): Promise<unknown>;
  // Events arrive only while the backend is connected; listeners ask for that.
  wantEvents(): void;
}
