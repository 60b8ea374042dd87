// The site scan's command texts and the reader of their output. Each file is
// announced by a line holding a marker made fresh for the scan, so no line of
// a configuration file can pass for one. A second command fetches the files
// that enabled files include from the server's own folder.
import { lines } from '../parse';
import { shellQuote } from '../quote';
import { CONFIG_ROOT, type ConfigText, type IncludedFiles, type WebServer } from './siteConfig';

/** A marker line no configuration holds: fixed words around 24 random hexadecimal digits. */
export function scanMarker(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  return `::KOVRANE-SCAN-${[...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('')}::`;
}

const ENABLED: Record<WebServer, string> = {
  nginx: `${CONFIG_ROOT.nginx}/sites-enabled`,
  apache: `${CONFIG_ROOT.apache}/sites-enabled`,
};

/**
 * Every regular file (or link to one) in both sites-enabled folders: the
 * marker, the server, the entry's path and what it resolves to, then the
 * file; a final line break keeps a file without one apart from the next marker.
 */
export function scanCommand(marker: string): string {
  const loop = (server: WebServer) =>
    `for f in ${ENABLED[server]}/*; do [ -f "$f" ] || continue; printf '%s\\n' "$m" ${server} "$f" "$(readlink -f -- "$f")"; cat -- "$f" 2>/dev/null; echo; done`;
  return [`m=${shellQuote(marker)}`, loop('nginx'), loop('apache'), `printf '%s\\n' "$m" DONE`].join('\n');
}

/**
 * The files matching each include pattern. Patterns stand bare so the shell
 * expands them; only plain ones reach here (`includePattern`: letters,
 * digits, ".", "_", "-", "/" and "*" under the server's folder).
 */
export function includeCommand(patterns: readonly string[], marker: string): string {
  const parts = [`m=${shellQuote(marker)}`];
  for (const pattern of patterns) {
    if (!/^\/etc\/(nginx|apache2)\/[A-Za-z0-9._/*-]+$/.test(pattern) || pattern.includes('..')) continue;
    parts.push(
      `printf '%s\\n' "$m" INCLUDE ${shellQuote(pattern)}`,
      `for f in ${pattern}; do [ -f "$f" ] || continue; printf '%s\\n' "$m" FILE "$f"; cat -- "$f" 2>/dev/null; echo; done`,
    );
  }
  parts.push(`printf '%s\\n' "$m" DONE`);
  return parts.join('\n');
}

export interface ScanOutput {
  files: ConfigText[];
  /** Include patterns and the files each matched. */
  includes: Map<string, { path: string; text: string }[]>;
  /** The final marker arrived: nothing was cut off. */
  complete: boolean;
}

/** Reads the output of `scanCommand` or `includeCommand`; text before the first marker (a login banner) is ignored. */
export function parseScan(output: string, marker: string): ScanOutput {
  const all = lines(output);
  const result: ScanOutput = { files: [], includes: new Map(), complete: false };
  // Each file's lines, turned into its text once the next marker ends it.
  let body: string[] = [];
  let finish: ((text: string) => void) | null = null;
  let pattern: string | null = null;
  const close = () => {
    // The command's own final line break goes; the file's text stays as it was.
    if (body.length > 0 && body[body.length - 1] === '') body.pop();
    finish?.(body.join('\n'));
    finish = null;
    body = [];
  };
  for (let i = 0; i < all.length; i++) {
    if (all[i] !== marker) {
      if (finish) body.push(all[i]);
      continue;
    }
    close();
    const kind = all[i + 1];
    if (kind === 'DONE') {
      result.complete = true;
      break;
    }
    if ((kind === 'nginx' || kind === 'apache') && i + 3 < all.length) {
      const file: ConfigText = { webServer: kind, path: all[i + 2], target: all[i + 3] || all[i + 2], text: '' };
      result.files.push(file);
      finish = (text) => (file.text = text);
      i += 3;
    } else if (kind === 'INCLUDE' && i + 2 < all.length) {
      pattern = all[i + 2];
      if (!result.includes.has(pattern)) result.includes.set(pattern, []);
      i += 2;
    } else if (kind === 'FILE' && pattern !== null && i + 2 < all.length) {
      const file = { path: all[i + 2], text: '' };
      result.includes.get(pattern)!.push(file);
      finish = (text) => (file.text = text);
      i += 2;
    }
  }
  close();
  return result;
}

/** Merges include answers into one map (a later answer for a pattern replaces an earlier one). */
export function mergeIncludes(into: Map<string, { path: string; text: string }[]>, from: IncludedFiles): void {
  for (const [pattern, files] of from) into.set(pattern, [...files]);
}
