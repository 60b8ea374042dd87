// Which page module draws each page id. A page exists in the UI exactly when
// its folder does; its code is loaded on first use.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { PageId } from '../store/types';

type PageModule = { default: ComponentType };

const modules = import.meta.glob<PageModule>('../pages/*/index.tsx');

// Every page id but the terminal's (which lives outside the table) has its folder.
const FOLDERS: Readonly<Record<string, string>> = {
  dashboard: 'Dashboard',
  monitoring: 'MonitoringPage',
  alerts: 'AlertsPage',
  services: 'ServicesPage',
  files: 'FilesPage',
  packages: 'PackagesPage',
  users: 'UsersPage',
  cron: 'CronPage',
  sites: 'SitesPage',
  database: 'DatabasePage',
  cms: 'CmsPage',
  security: 'SecurityPage',
  logs: 'LogsPage',
  system: 'SystemPage',
  settings: 'SettingsPage',
  'add-server': 'AddServer',
  'edit-server': 'AddServer',
} satisfies Record<Exclude<PageId, 'terminal'>, string>;

const components = new Map<string, LazyExoticComponent<ComponentType>>();

function loaderFor(pageId: string): (() => Promise<PageModule>) | undefined {
  const folder = FOLDERS[pageId];
  return folder ? modules[`../pages/${folder}/index.tsx`] : undefined;
}

/** True when the page id has a built page (the terminal lives outside the table). */
export function hasPage(pageId: string): boolean {
  return pageId === 'terminal' ? hasTerminal : loaderFor(pageId) !== undefined;
}

/** The component for a page id; unknown or unbuilt ids draw the Dashboard. */
export function pageComponent(pageId: string): LazyExoticComponent<ComponentType> | null {
  const id = loaderFor(pageId) ? pageId : 'dashboard';
  const loader = loaderFor(id);
  if (!loader) return null;
  // Both editor ids share one module, so they share one component: switching
  // between them keeps the page and lets it refill its form.
  const key = FOLDERS[id];
  let component = components.get(key);
  if (!component) {
    component = lazy(loader);
    components.set(key, component);
  }
  return component;
}

const terminalModules = import.meta.glob<{ default: ComponentType<{ visible: boolean }> }>('../terminal/TerminalWorkspace.tsx');
const terminalLoader = terminalModules['../terminal/TerminalWorkspace.tsx'];
const hasTerminal = terminalLoader !== undefined;

/** The terminal workspace, created once and kept for the whole run; null until it is built. */
export const TerminalWorkspace = terminalLoader ? lazy(terminalLoader) : null;

// Pages that are not about the active server keep their state when it changes.
const NOT_SERVER_BOUND: ReadonlySet<string> = new Set(['add-server', 'edit-server', 'settings']);

/** A page whose forms, editors and questions belong to the active server: drawn afresh for each one. */
export function isServerBound(pageId: string): boolean {
  return !NOT_SERVER_BOUND.has(pageId);
}
