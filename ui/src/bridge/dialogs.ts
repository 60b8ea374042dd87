// The native file dialogs of the desktop program; a typed path in the browser (dev and tests).
// Questions and message boxes are the program's own (components/questions.ts).
import { invoke, isDesktopApp } from './transport';

/** Asks where to save a file; null when the operator cancels. */
export function saveFileDialog(options: { defaultPath: string; title: string }): Promise<string | null> {
  if (!isDesktopApp()) {
    // The dev core runs on this machine, so a typed local path serves as well.
    const path = window.prompt(options.title, options.defaultPath);
    return Promise.resolve(path === null || path.trim() === '' ? null : path);
  }
  return invoke<string | null>('dialog_save_file', { defaultPath: options.defaultPath, title: options.title });
}
