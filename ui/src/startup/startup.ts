// Start-up steps after the first draw: show the window, then tell the core
// whether closing the window only hides it.
import { invoke, isDesktopApp } from '../bridge/transport';

// The settings store will supply this; until it exists the setting's default (on) applies.
const CLOSE_TO_TRAY_DEFAULT = true;

export function afterFrames(count: number, action: () => void): void {
  if (count <= 0) {
    action();
    return;
  }
  requestAnimationFrame(() => afterFrames(count - 1, action));
}

export function runStartup(closeToTray: boolean = CLOSE_TO_TRAY_DEFAULT): void {
  // Two frames: the first paints the shell, the second makes sure it is on
  // screen before the window appears, so the window never flashes empty.
  // A hidden page gets no frames at all, and its window must still be shown.
  const frames = document.visibilityState === 'hidden' ? 0 : 2;
  afterFrames(frames, () => {
    // Failures are ignored: the page works the same without either answer.
    if (isDesktopApp()) invoke('show_main_window').catch(() => undefined);
    invoke('set_close_to_tray', { enabled: closeToTray }).catch(() => undefined);
  });
}
