// One tab's terminal widget and its pty session. Lives outside React so the
// widget, its scrollback and its session survive every re-render and page change.
import { FitAddon } from '@xterm/addon-fit';
import { SearchAddon } from '@xterm/addon-search';
import { WebLinksAddon } from '@xterm/addon-web-links';
import { WebglAddon } from '@xterm/addon-webgl';
import { Terminal } from '@xterm/xterm';
import { invoke, listen } from '../bridge/transport';
import { errorText } from '../lib/pure/outcome';
import { secretsLoaded } from '../store/appStore';
import type { ServerRecord } from '../store/types';
import { paletteFor } from './colorSchemes';
import { base64ToBytes, binaryStringToBase64, textToBase64 } from './ptyBytes';
import { fontFamilyFor, type TermPrefs } from './terminalPrefs';

const RED = '\x1b[31m';
const RESET = '\x1b[0m';
export const DISCONNECTED_LINE = '⚠ 연결이 끊어졌습니다. 탭을 닫고 다시 연결하세요.';

function redLine(text: string): string {
  return `\r\n${RED}${text}${RESET}\r\n`;
}

function openLink(_event: MouseEvent, uri: string): void {
  // The desktop program hands new windows to the system browser.
  window.open(uri, '_blank', 'noopener,noreferrer');
}

export class TerminalSession {
  readonly terminal: Terminal;
  readonly search = new SearchAddon();
  private readonly fitAddon = new FitAddon();
  private readonly observer: ResizeObserver;
  private readonly hooks: Array<() => void> = [];
  private opened = false;
  private disposed = false;

  constructor(
    container: HTMLElement,
    readonly sessionId: string,
    prefs: TermPrefs,
    private readonly onDisconnected: () => void,
  ) {
    this.terminal = new Terminal({
      cursorBlink: true,
      fontSize: prefs.fontSize,
      fontFamily: fontFamilyFor(prefs.font),
      theme: paletteFor(prefs.theme),
      allowTransparency: true,
      scrollback: 10000,
    });
    this.terminal.loadAddon(this.fitAddon);
    this.terminal.loadAddon(this.search);
    this.terminal.loadAddon(new WebLinksAddon(openLink));
    this.terminal.open(container);
    this.useWebgl();
    this.refit();
    this.observer = new ResizeObserver(() => this.refit());
    this.observer.observe(container);
  }

  /** True once the session opened; snippets go only to such tabs. */
  get isOpen(): boolean {
    return this.opened && !this.disposed;
  }

  /** Opens the pty session; a failure stays in the widget as a red line. */
  async open(config: ServerRecord): Promise<void> {
    const { cols, rows } = this.terminal;
    // Listening before asking: the session's first output (banner, prompt) may
    // be on its way before the answer to pty_open is.
    const unlisten = listen<string>(`pty-output-${this.sessionId}`, (payload) => {
      if (typeof payload === 'string' && !this.disposed) this.terminal.write(base64ToBytes(payload));
    });
    try {
      await secretsLoaded;
      await invoke('pty_open', { sessionId: this.sessionId, config, cols, rows });
    } catch (error) {
      unlisten();
      if (!this.disposed) this.terminal.write(redLine(`연결 실패: ${errorText(error)}`));
      return;
    }
    if (this.disposed) {
      // The tab closed while the session was opening: nobody else will close it.
      unlisten();
      invoke('pty_close', { sessionId: this.sessionId }).catch(() => undefined);
      return;
    }
    const term = this.terminal;
    const input = term.onData((data) => this.sendInput(textToBase64(data)));
    const binary = term.onBinary((data) => this.sendInput(binaryStringToBase64(data)));
    const resize = term.onResize((size) => this.sendSize(size.cols, size.rows));
    this.hooks.push(
      unlisten,
      () => input.dispose(),
      () => binary.dispose(),
      () => resize.dispose(),
    );
    this.opened = true;
    if (term.cols !== cols || term.rows !== rows) this.sendSize(term.cols, term.rows);
  }

  /** Text from a snippet; failures are left alone. */
  sendText(text: string): void {
    if (!this.isOpen) return;
    invoke('pty_write', { sessionId: this.sessionId, data: textToBase64(text) }).catch(() => undefined);
  }

  applyPrefs(prefs: TermPrefs): void {
    if (this.disposed) return;
    this.terminal.options.fontFamily = fontFamilyFor(prefs.font);
    this.terminal.options.fontSize = prefs.fontSize;
    this.terminal.options.theme = paletteFor(prefs.theme);
    this.refit();
  }

  refit(): void {
    if (this.disposed) return;
    try {
      this.fitAddon.fit();
    } catch {
      // A container without a size (hidden page) cannot be fitted; the observer refits once it has one.
    }
  }

  focus(): void {
    if (!this.disposed) this.terminal.focus();
  }

  /** Drops every hook, disposes of the widget and closes the session. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const unhook of this.hooks.splice(0)) unhook();
    this.observer.disconnect();
    this.terminal.dispose();
    // A session still opening is closed by open() once its answer is in.
    if (this.opened) invoke('pty_close', { sessionId: this.sessionId }).catch(() => undefined);
  }

  private sendInput(data: string): void {
    invoke('pty_write', { sessionId: this.sessionId, data }).catch(() => {
      if (this.disposed) return;
      this.terminal.write(redLine(DISCONNECTED_LINE));
      this.onDisconnected();
    });
  }

  private sendSize(cols: number, rows: number): void {
    invoke('pty_resize', { sessionId: this.sessionId, cols, rows }).catch(() => undefined);
  }

  private useWebgl(): void {
    try {
      const webgl = new WebglAddon();
      // A lost context (driver reset, too many contexts) falls back to the DOM renderer.
      webgl.onContextLoss(() => webgl.dispose());
      this.terminal.loadAddon(webgl);
    } catch {
      // No WebGL here: the DOM renderer draws instead.
    }
  }
}
