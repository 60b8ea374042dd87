// The timed notice list: the five newest notices, each gone after its
// lifetime, swept every 500 ms (one timer, however many notices).
import { useCallback, useEffect, useRef, useState } from 'react';

export type NoticeKind = 'success' | 'error' | 'info';

export interface Notice {
  id: number;
  kind: NoticeKind;
  text: string;
  /** When it goes, in ms since the epoch. */
  until: number;
}

export const MAX_NOTICES = 5;
export const NOTICE_LIFETIME_MS = 4000;
export const SWEEP_MS = 500;

/** The list after adding one: newest last, at most MAX_NOTICES. */
export function addNotice(list: readonly Notice[], notice: Notice): Notice[] {
  return [...list, notice].slice(-MAX_NOTICES);
}

export function sweepNotices(list: readonly Notice[], now: number): readonly Notice[] {
  const kept = list.filter((notice) => notice.until > now);
  return kept.length === list.length ? list : kept;
}

export interface Notices {
  notices: readonly Notice[];
  push(kind: NoticeKind, text: string, lifetimeMs?: number): void;
  dismiss(id: number): void;
}

export function useNotices(): Notices {
  const [notices, setNotices] = useState<readonly Notice[]>([]);
  const nextId = useRef(1);
  const hasAny = notices.length > 0;

  useEffect(() => {
    if (!hasAny) return;
    const timer = window.setInterval(() => setNotices((list) => sweepNotices(list, Date.now())), SWEEP_MS);
    return () => window.clearInterval(timer);
  }, [hasAny]);

  const push = useCallback((kind: NoticeKind, text: string, lifetimeMs = NOTICE_LIFETIME_MS) => {
    const notice = { id: nextId.current++, kind, text, until: Date.now() + lifetimeMs };
    setNotices((list) => addNotice(list, notice));
  }, []);

  const dismiss = useCallback((id: number) => setNotices((list) => list.filter((notice) => notice.id !== id)), []);

  return { notices, push, dismiss };
}
