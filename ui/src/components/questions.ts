// The program's own questions and message boxes: one at a time, drawn by the
// question host in the page (so their buttons speak the operator's language,
// in the browser and in the desktop program alike). A question asked for a
// server is withdrawn (answered "no") once that server is no longer the
// active, connected one: it never acts on another server.

export type QuestionKind = 'alert' | 'confirm' | 'prompt';

export interface Question {
  id: number;
  kind: QuestionKind;
  message: string;
  /** The prompt's starting text. */
  initial: string;
  /** The server the question was asked for; null when it concerns none. */
  serverId: string | null;
  /** alert: undefined; confirm: true or false; prompt: the text, or null when cancelled. */
  answer(value: boolean | string | null): void;
}

export interface AskOptions {
  serverId?: string | null;
  initial?: string;
}

let queue: readonly Question[] = [];
let nextId = 1;
const listeners = new Set<() => void>();

function publish(next: readonly Question[]): void {
  queue = next;
  for (const listener of listeners) listener();
}

export function subscribeQuestions(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Every question not yet answered, oldest first (the host shows the first). */
export function pendingQuestions(): readonly Question[] {
  return queue;
}

function ask<T>(kind: QuestionKind, message: string, options: AskOptions, read: (value: boolean | string | null) => T): Promise<T> {
  return new Promise<T>((resolve) => {
    const question: Question = {
      id: nextId++,
      kind,
      message,
      initial: options.initial ?? '',
      serverId: options.serverId ?? null,
      answer: (value) => {
        if (!queue.includes(question)) return;
        publish(queue.filter((entry) => entry !== question));
        resolve(read(value));
      },
    };
    publish([...queue, question]);
  });
}

/** A message box that nobody waits for. */
export function alert(message: string, options: AskOptions = {}): void {
  void ask('alert', message, options, () => undefined);
}

/** A yes/no question; true only for "확인". */
export function confirm(message: string, options: AskOptions = {}): Promise<boolean> {
  return ask('confirm', message, options, (value) => value === true);
}

/** A question for a line of text; null when cancelled. */
export function prompt(message: string, options: AskOptions = {}): Promise<string | null> {
  return ask('prompt', message, options, (value) => (typeof value === 'string' ? value : null));
}

/** Answers "no" to every question asked for a server that is no longer the active, connected one. */
export function withdrawQuestions(stillShown: (serverId: string) => boolean): void {
  for (const question of queue) {
    if (question.serverId !== null && !stillShown(question.serverId)) question.answer(null);
  }
}

/** The buttons' words in the operator's language (Korean unless the navigation speaks another). */
export function questionButtons(language: string): { ok: string; cancel: string } {
  if (language === 'en') return { ok: 'OK', cancel: 'Cancel' };
  if (language === 'ja') return { ok: 'OK', cancel: 'キャンセル' };
  return { ok: '확인', cancel: '취소' };
}
