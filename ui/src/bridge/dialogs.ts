// Native dialogs of the desktop program; the browser's own boxes in dev.
import { invoke, isDesktopApp } from './transport';

function withTitle(message: string, title?: string): { message: string; title?: string } {
  return title === undefined ? { message } : { message, title };
}

/** A message box that nobody waits for. */
export function alert(message: string, title?: string): void {
  if (!isDesktopApp()) {
    window.alert(message);
    return;
  }
  invoke('dialog_alert', withTitle(message, title)).catch((error: unknown) => {
    console.error('message box failed', error);
  });
}

/** An OK/Cancel question; true only for OK. */
export function confirm(message: string, title?: string): Promise<boolean> {
  if (!isDesktopApp()) return Promise.resolve(window.confirm(message));
  return invoke<boolean>('dialog_confirm', withTitle(message, title));
}

/** Asks where to save a file; null when the operator cancels. */
export function saveFileDialog(options: { defaultPath: string; title: string }): Promise<string | null> {
  if (!isDesktopApp()) {
    // The dev core runs on this machine, so a typed local path serves as well.
    const path = window.prompt(options.title, options.defaultPath);
    return Promise.resolve(path === null || path.trim() === '' ? null : path);
  }
  return invoke<string | null>('dialog_save_file', { defaultPath: options.defaultPath, title: options.title });
}
