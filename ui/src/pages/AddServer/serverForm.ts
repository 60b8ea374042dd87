// The editor's form and the server record it stands for: filling the form
// from a stored record and building the record that is tested and saved.
// The shared integer rule straight from its module: this file stays free of the store.
import { parseLeadingInt } from '../../lib/pure/format';
import type { AuthMethod, RootMethod, ServerRecord } from '../../store/types';

export type AuthKind = AuthMethod['type'];
export type RootKind = RootMethod['type'];

export interface ServerForm {
  name: string;
  host: string;
  port: number;
  username: string;
  authKind: AuthKind;
  password: string;
  keyPath: string;
  passphrase: string;
  rootKind: RootKind;
  rootPassword: string;
  tags: string;
  color: string;
  defaultPath: string;
  timeout: number;
  keepalive: number;
  dbUseSocket: boolean;
  dbUser: string;
  dbPassword: string;
}

export const DEFAULT_PORT = 22;
export const DEFAULT_TIMEOUT = 30;
export const DEFAULT_KEEPALIVE = 60;
const DEFAULT_DB_USER = 'root';

export const AUTH_KINDS: ReadonlyArray<{ kind: AuthKind; label: string }> = [
  { kind: 'Password', label: '비밀번호' },
  { kind: 'KeyFile', label: '키 파일' },
  { kind: 'Both', label: '비밀번호 + 키' },
];

export const ROOT_KINDS: ReadonlyArray<{ kind: RootKind; label: string }> = [
  { kind: 'SudoSame', label: 'sudo (동일 비번)' },
  { kind: 'SudoPassword', label: 'sudo (별도 비번)' },
  { kind: 'Su', label: 'su 전환' },
  { kind: 'RootDirect', label: 'root 직접' },
  { kind: 'None', label: '사용 안 함' },
];

export const LABEL_COLOURS: ReadonlyArray<{ value: string; label: string }> = [
  { value: '', label: '없음' },
  { value: '#ef4444', label: '빨강' },
  { value: '#f59e0b', label: '주황' },
  { value: '#eab308', label: '노랑' },
  { value: '#22c55e', label: '초록' },
  { value: '#3b82f6', label: '파랑' },
  { value: '#8b5cf6', label: '보라' },
  { value: '#ec4899', label: '분홍' },
  { value: '#6b7280', label: '회색' },
];

/** The kinds whose login uses a password, and those that use a key file. */
export const usesPassword = (kind: AuthKind): boolean => kind === 'Password' || kind === 'Both';
export const usesKeyFile = (kind: AuthKind): boolean => kind === 'KeyFile' || kind === 'Both';

/** The root methods that carry a password, with the label of their field. */
export function rootPasswordLabel(kind: RootKind): string | null {
  if (kind === 'SudoPassword') return 'sudo 비밀번호';
  if (kind === 'Su' || kind === 'RootDirect') return 'root 비밀번호';
  return null;
}

/**
 * A typed number field: the text as a whole number, or the field's default
 * when it is not a number or is 0 (an emptied field included).
 */
export function numberField(text: string, fallback: number): number {
  return parseLeadingInt(text) || fallback;
}

const ROOT_KIND_NAMES = new Set<string>(ROOT_KINDS.map((entry) => entry.kind));

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** The form for a new server (null) or filled from a stored record. */
export function formFromRecord(record: ServerRecord | null): ServerForm {
  // Stored and imported records are used as they are, so every member is read defensively.
  const auth = (record?.auth_method ?? {}) as Partial<Record<string, unknown>>;
  const root = (record?.root_method ?? {}) as Partial<Record<string, unknown>>;
  const authKind: AuthKind = auth.type === 'KeyFile' || auth.type === 'Both' ? auth.type : 'Password';
  const rootKind = (typeof root.type === 'string' && ROOT_KIND_NAMES.has(root.type) ? root.type : 'SudoSame') as RootKind;
  const tags = Array.isArray(record?.tags) ? record.tags.filter((tag): tag is string => typeof tag === 'string') : [];
  return {
    name: text(record?.name),
    host: text(record?.host),
    port: numberOr(record?.port, DEFAULT_PORT),
    username: text(record?.username),
    authKind,
    password: usesPassword(authKind) ? text(auth.password) : '',
    keyPath: usesKeyFile(authKind) ? text(auth.path) : '',
    passphrase: text(auth.passphrase),
    rootKind,
    rootPassword: text(root.password),
    tags: tags.join(', '),
    color: text(record?.color),
    defaultPath: text(record?.default_path),
    timeout: numberOr(record?.timeout, DEFAULT_TIMEOUT),
    keepalive: numberOr(record?.keepalive, DEFAULT_KEEPALIVE),
    dbUseSocket: record?.db_use_socket !== false,
    dbUser: text(record?.db_user) || DEFAULT_DB_USER,
    dbPassword: text(record?.db_password),
  };
}

/** Whether the database section starts unfolded for this record. */
export function databaseStartsOpen(record: ServerRecord | null): boolean {
  return record !== null && text(record.db_user) !== '' && record.db_use_socket !== true;
}

/** "web, , nginx,," → ["web", "nginx"]. */
export function splitTags(tagsText: string): string[] {
  return tagsText
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

function authMethod(form: ServerForm): AuthMethod {
  // Secrets and the key path go out exactly as typed: a blank can be part of a password.
  const passphrase = form.passphrase !== '' ? { passphrase: form.passphrase } : {};
  switch (form.authKind) {
    case 'KeyFile':
      return { type: 'KeyFile', path: form.keyPath, ...passphrase };
    case 'Both':
      return { type: 'Both', password: form.password, path: form.keyPath, ...passphrase };
    default:
      return { type: 'Password', password: form.password };
  }
}

function rootMethod(form: ServerForm): RootMethod {
  switch (form.rootKind) {
    case 'SudoPassword':
    case 'Su':
    case 'RootDirect':
      return { type: form.rootKind, password: form.rootPassword };
    case 'None':
      return { type: 'None' };
    default:
      return { type: 'SudoSame' };
  }
}

/** The record the form stands for, the same for testing and saving. */
export function buildRecord(form: ServerForm, id: string): ServerRecord {
  const defaultPath = form.defaultPath.trim();
  return {
    id,
    name: form.name.trim(),
    host: form.host.trim(),
    port: form.port,
    username: form.username.trim(),
    auth_method: authMethod(form),
    root_method: rootMethod(form),
    tags: splitTags(form.tags),
    // Absent rather than empty: no colour chosen, no starting directory.
    ...(form.color !== '' ? { color: form.color } : {}),
    ...(defaultPath !== '' ? { default_path: defaultPath } : {}),
    timeout: form.timeout,
    keepalive: form.keepalive,
    db_user: form.dbUser.trim() || DEFAULT_DB_USER,
    db_password: form.dbPassword,
    db_use_socket: form.dbUseSocket,
  };
}
