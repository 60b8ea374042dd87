// The site list: one row per site name across both web servers, built from
// the parsed enabled files.
import {
  baseName,
  parseConfigFile,
  type ConfigText,
  type IncludedFiles,
  type ParsedFile,
  type SiteBlock,
  type WebServer,
} from './siteConfig';

export interface Site {
  /** The site's primary name. */
  domain: string;
  webServer: WebServer;
  /** The first enabled file that serves the site. */
  configPath: string;
  hasSSL: boolean;
  /** The site's own document root, or "". */
  documentRoot: string;
  /** Every enabled file with a block of this site, configPath first. */
  files: string[];
  /** Every name its blocks answer to (the domain first). */
  names: string[];
  certificates: string[];
  blocks: SiteBlock[];
}

/** Files of the packages' default sites, which the list leaves out. */
const DEFAULT_FILES = new Set(['default', '000-default.conf', '*']);

/** A name that is no site of its own: nginx's catch-all "_". */
const CATCH_ALL = '_';

/** Backups beside an enabled file (nginx reads them as configuration too). */
export function isBackupFile(path: string): boolean {
  return /\.bak$/i.test(baseName(path));
}

/** Is this file one of the sites the list shows (not a default site, not a backup, read by its server)? */
function isListedFile(file: ParsedFile): boolean {
  return file.loaded && !DEFAULT_FILES.has(baseName(file.path)) && !isBackupFile(file.path);
}

function addBlock(site: Site, block: SiteBlock): void {
  if (!site.files.includes(block.file)) site.files.push(block.file);
  for (const name of block.names) if (name !== CATCH_ALL && !site.names.includes(name)) site.names.push(name);
  for (const certificate of block.certificates) if (!site.certificates.includes(certificate)) site.certificates.push(certificate);
  if (block.tls) site.hasSSL = true;
  if (site.documentRoot === '' && block.root !== '') site.documentRoot = block.root;
  site.blocks.push(block);
}

function newSite(domain: string, block: SiteBlock): Site {
  const site: Site = {
    domain,
    webServer: block.webServer,
    configPath: block.file,
    hasSSL: false,
    documentRoot: '',
    files: [],
    names: [domain],
    certificates: [],
    blocks: [],
  };
  addBlock(site, block);
  return site;
}

/**
 * Rows in scan order (nginx files first). A block's site is its first name
 * that is not "_"; a block with no such name is no site, unless its file
 * names no server at all: then it is the site named after the file (less
 * ".conf"). One name makes one row: further blocks of the same server with
 * that name join the row (a redirect block and its TLS block, an Apache
 * site split into a plain and an "-le-ssl" file), and the same name in the
 * other server's files is left out.
 */
export function siteRows(files: readonly ParsedFile[]): Site[] {
  const rows = new Map<string, Site>();
  for (const file of files) {
    if (!isListedFile(file)) continue;
    for (const block of file.blocks) {
      const named = block.names.find((name) => name !== CATCH_ALL);
      const domain = named ?? (file.hasNames ? '' : baseName(file.path).replace(/\.conf$/, ''));
      if (domain === '') continue;
      const seen = rows.get(domain);
      if (!seen) rows.set(domain, newSite(domain, block));
      else if (seen.webServer === block.webServer) addBlock(seen, block);
    }
  }
  return [...rows.values()];
}

/** What a scan found: every enabled file read, the rows, and the backup files lying among the enabled ones. */
export interface SiteScan {
  files: ParsedFile[];
  sites: Site[];
  /** "*.bak" entries of sites-enabled (nginx reads them as configuration). */
  backups: string[];
}

export function buildScan(files: readonly ConfigText[], includes: IncludedFiles): SiteScan {
  const parsed = files.map((file) => parseConfigFile(file, includes));
  return { files: parsed, sites: siteRows(parsed), backups: files.filter((file) => isBackupFile(file.path)).map((file) => file.path) };
}
