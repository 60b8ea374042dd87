// What the web servers' enabled configuration files say about sites: one
// record per nginx server block and per Apache virtual host, with its names,
// its own document root, its ports, TLS and certificate files. Included
// files are read in place of their include directive, as the servers do,
// when they lie under the server's own folder.
import { readApache, readNginx, type ConfNode } from './confTree';

export type WebServer = 'nginx' | 'apache';

/** Where each server keeps its configuration; relative include paths start here. */
export const CONFIG_ROOT: Record<WebServer, string> = { nginx: '/etc/nginx', apache: '/etc/apache2' };

/** One enabled configuration file as the scan read it. */
export interface ConfigText {
  webServer: WebServer;
  /** The entry in sites-enabled. */
  path: string;
  /** The file the entry resolves to (itself, or a symbolic link's target). */
  target: string;
  text: string;
}

/** The files an include pattern matched on the server, in the server's order. */
export type IncludedFiles = ReadonlyMap<string, readonly { path: string; text: string }[]>;

export interface SiteBlock {
  webServer: WebServer;
  /** The enabled file the block is part of. */
  file: string;
  /** The file holding the block's own text (an included file for a block pulled in by an include). */
  source: string;
  /** Offsets of the block's text in `source`. */
  start: number;
  end: number;
  /** server_name values, or ServerName then ServerAlias, without scheme or port. */
  names: string[];
  /** The block's own document root (never one of a location inside it), quotes removed; "" when none. */
  root: string;
  ports: number[];
  tls: boolean;
  /** Certificate files (ssl_certificate, SSLCertificateFile). */
  certificates: string[];
}

export interface ParsedFile extends ConfigText {
  blocks: SiteBlock[];
  /** The file names its server (server_name, ServerName or ServerAlias) at least once. */
  hasNames: boolean;
  /** The server reads this file (Apache reads only *.conf from sites-enabled). */
  loaded: boolean;
}

/** Include paths are followed only when plain: letters, digits, ".", "_", "-", "/" and "*", no "..". */
const PLAIN_PATTERN = /^[A-Za-z0-9._/*-]+$/;

/**
 * The absolute pattern of an include directive's argument, or null when it is
 * not followed: outside the server's own folder, or not a plain path.
 */
export function includePattern(webServer: WebServer, argument: string): string | null {
  const base = CONFIG_ROOT[webServer];
  const absolute = argument.startsWith('/') ? argument : `${base}/${argument}`;
  if (!PLAIN_PATTERN.test(absolute) || absolute.split('/').some((part) => part === '..' || part === '.')) return null;
  if (!absolute.startsWith(`${base}/`) || absolute.includes('//')) return null;
  return absolute;
}

function isInclude(webServer: WebServer, node: ConfNode): boolean {
  return webServer === 'nginx' ? node.name === 'include' : node.name === 'include' || node.name === 'includeoptional';
}

const MAX_INCLUDE_DEPTH = 8;

/** The nodes with every followed include replaced by the included files' nodes. */
function expand(webServer: WebServer, nodes: ConfNode[], includes: IncludedFiles, depth: number): ConfNode[] {
  const read = webServer === 'nginx' ? readNginx : readApache;
  const out: ConfNode[] = [];
  for (const node of nodes) {
    if (isInclude(webServer, node) && node.children === null) {
      const pattern = node.args.length === 1 ? includePattern(webServer, node.args[0]) : null;
      const files = pattern === null || depth >= MAX_INCLUDE_DEPTH ? undefined : includes.get(pattern);
      if (files) {
        for (const file of files) out.push(...expand(webServer, read(file.text, file.path), includes, depth + 1));
        continue;
      }
    }
    out.push(node.children ? { ...node, children: expand(webServer, node.children, includes, depth) } : node);
  }
  return out;
}

/** Include patterns in the nodes (and their children) that the scan should fetch. */
function collectIncludes(webServer: WebServer, nodes: readonly ConfNode[], into: Set<string>): void {
  for (const node of nodes) {
    if (isInclude(webServer, node) && node.children === null && node.args.length === 1) {
      const pattern = includePattern(webServer, node.args[0]);
      if (pattern !== null) into.add(pattern);
    }
    if (node.children) collectIncludes(webServer, node.children, into);
  }
}

/** Patterns included by the files (or by files already fetched) and not fetched yet. */
export function pendingIncludes(files: readonly ConfigText[], includes: IncludedFiles): string[] {
  const wanted = new Set<string>();
  for (const file of files) {
    const read = file.webServer === 'nginx' ? readNginx : readApache;
    collectIncludes(file.webServer, read(file.text, file.path), wanted);
  }
  for (const [pattern, matched] of includes) {
    const webServer: WebServer = pattern.startsWith(`${CONFIG_ROOT.apache}/`) ? 'apache' : 'nginx';
    const read = webServer === 'nginx' ? readNginx : readApache;
    for (const file of matched) collectIncludes(webServer, read(file.text, file.path), wanted);
  }
  return [...wanted].filter((pattern) => !includes.has(pattern));
}

/** The port of an nginx listen address: "443", "[::]:443", "127.0.0.1:8080", "*:80"; a bare host means 80. */
function nginxPort(address: string): number | null {
  if (address.startsWith('unix:')) return null;
  if (/^\d+$/.test(address)) return Number(address);
  const match = /:(\d+)$/.exec(address);
  return match ? Number(match[1]) : 80;
}

/** The port of an Apache virtual host address: "*:443", "[::1]:8080", "_default_:443"; none given is null. */
function apachePort(address: string): number | null {
  const match = /:(\d+)$/.exec(address);
  return match ? Number(match[1]) : null;
}

/** A ServerName or ServerAlias value as a host name: no scheme, no port. */
function hostOf(value: string): string {
  return value
    .replace(/^[a-z][a-z0-9+.-]*:\/\//i, '')
    .replace(/:\d+$/, '')
    .replace(/\/+$/, '');
}

function nginxBlock(server: ConfNode, file: string): SiteBlock {
  const names: string[] = [];
  const ports: number[] = [];
  const certificates: string[] = [];
  let root = '';
  let tls = false;
  let listened = false;
  for (const node of server.children ?? []) {
    if (node.children !== null) continue;
    switch (node.name) {
      case 'server_name':
        names.push(...node.args);
        break;
      case 'root':
        if (root === '' && node.args[0]) root = node.args[0];
        break;
      case 'listen': {
        listened = true;
        const port = node.args[0] === undefined ? null : nginxPort(node.args[0]);
        if (port !== null) ports.push(port);
        if (node.args.slice(1).includes('ssl') || port === 443) tls = true;
        break;
      }
      case 'ssl':
        if (node.args[0] === 'on') tls = true;
        break;
      case 'ssl_certificate':
        if (node.args[0]) certificates.push(node.args[0]);
        break;
    }
  }
  if (!listened) ports.push(80);
  return { webServer: 'nginx', file, source: server.source, start: server.start, end: server.end, names, root, ports, tls, certificates };
}

/** Sections that only make their contents conditional: read through. */
const CONDITIONAL = new Set(['ifmodule', 'ifdefine', 'ifversion', 'iffile', 'ifdirective', 'ifsection']);

function apacheDirectives(nodes: readonly ConfNode[]): ConfNode[] {
  return nodes.flatMap((node) => (node.children === null ? [node] : CONDITIONAL.has(node.name) ? apacheDirectives(node.children) : []));
}

function apacheBlock(host: ConfNode, file: string): SiteBlock {
  const names: string[] = [];
  const aliases: string[] = [];
  const certificates: string[] = [];
  const ports = host.args.map(apachePort).filter((port): port is number => port !== null);
  let root = '';
  let tls = ports.includes(443);
  for (const node of apacheDirectives(host.children ?? [])) {
    const value = node.args[0];
    if (value === undefined) continue;
    switch (node.name) {
      case 'servername':
        if (names.length === 0) names.push(hostOf(value));
        break;
      case 'serveralias':
        aliases.push(...node.args.map(hostOf));
        break;
      case 'documentroot':
        if (root === '') root = value;
        break;
      case 'sslengine':
        if (value.toLowerCase() === 'on') tls = true;
        break;
      case 'sslcertificatefile':
        certificates.push(value);
        break;
    }
  }
  return {
    webServer: 'apache',
    file,
    source: host.source,
    start: host.start,
    end: host.end,
    names: [...names, ...aliases].filter((name) => name !== ''),
    root,
    ports,
    tls,
    certificates,
  };
}

function nginxBlocks(nodes: readonly ConfNode[], file: string): SiteBlock[] {
  // Server blocks at the top of a sites file, or inside an http block of one.
  return nodes.flatMap((node) =>
    node.name === 'server' && node.children
      ? [nginxBlock(node, file)]
      : node.name === 'http' && node.children
        ? nginxBlocks(node.children, file)
        : [],
  );
}

function apacheBlocks(nodes: readonly ConfNode[], file: string): SiteBlock[] {
  return nodes.flatMap((node) => {
    if (node.children === null) return [];
    if (node.name === 'virtualhost') return [apacheBlock(node, file)];
    return CONDITIONAL.has(node.name) ? apacheBlocks(node.children, file) : [];
  });
}

/** The last path component. */
export function baseName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** Reads one enabled file, its followed includes read in place. */
export function parseConfigFile(file: ConfigText, includes: IncludedFiles = new Map()): ParsedFile {
  const nodes = expand(
    file.webServer,
    file.webServer === 'nginx' ? readNginx(file.text, file.path) : readApache(file.text, file.path),
    includes,
    0,
  );
  const blocks = file.webServer === 'nginx' ? nginxBlocks(nodes, file.path) : apacheBlocks(nodes, file.path);
  const loaded = file.webServer === 'nginx' || baseName(file.path).endsWith('.conf');
  return { ...file, blocks, hasNames: blocks.some((block) => block.names.length > 0), loaded };
}
