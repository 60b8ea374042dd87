// Start-up steps after the first draw: show the window, then tell the core
// whether closing the window only hides it, and keep telling it on changes.
import { invoke, isDesktopApp } from '../bridge/transport';

export function afterFrames(count: number, action: () => void): void {
  if (count <= 0) {
    action();
    return;
  }
  requestAnimationFrame(() => afterFrames(count - 1, action));
}

function sendCloseToTray(enabled: boolean): void {
  // Failures are ignored: the page works the same without the answer.
  invoke('set_close_to_tray', { enabled }).catch(() => undefined);
}

export function runStartup(closeToTray: () => boolean, onCloseToTrayChange: (listener: (enabled: boolean) => void) => void): void {
  // Two frames: the first paints the shell, the second makes sure it is on
  // screen before the window appears, so the window never flashes empty.
  // A hidden page gets no frames at all, and its window must still be shown.
  const frames = document.visibilityState === 'hidden' ? 0 : 2;
  afterFrames(frames, () => {
    if (isDesktopApp()) invoke('show_main_window').catch(() => undefined);
    sendCloseToTray(closeToTray());
    onCloseToTrayChange(sendCloseToTray);
  });
}
