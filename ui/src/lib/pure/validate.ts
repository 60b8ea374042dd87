// Checks of values the operator types before they reach a command. Each
// returns null when the value is acceptable, or the Korean message to show.
// Values that pass are still quoted with `shellQuote` where they enter a command.

const LABEL = /^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$/;

function hostLabelsOk(name: string): boolean {
  if (name.length === 0 || name.length > 253) return false;
  return name.split('.').every((label) => LABEL.test(label));
}

/** A host name after RFC 1123: dot-separated labels of letters, digits and inner hyphens. */
export function checkHostName(name: string): string | null {
  return hostLabelsOk(name) ? null : '호스트 이름 형식이 올바르지 않습니다';
}

/** A domain: a host name of at least two labels whose last label is not all digits. */
export function checkDomain(domain: string): string | null {
  const labels = domain.split('.');
  if (!hostLabelsOk(domain) || labels.length < 2 || /^\d+$/.test(labels[labels.length - 1])) {
    return `도메인 형식이 올바르지 않습니다: ${domain}`;
  }
  return null;
}

/** Aliases separated by blanks or commas; each a domain. The list of them, or the first complaint. */
export function parseAliasList(text: string): { aliases: string[] } | { error: string } {
  const aliases = text.split(/[\s,]+/).filter((entry) => entry !== '');
  for (const alias of aliases) {
    const error = checkDomain(alias);
    if (error) return { error };
  }
  return { aliases: [...new Set(aliases)] };
}

/**
 * An account or group name as useradd, usermod and chown take it (the one
 * check for both): letters, digits, ".", "_" and "-", 1 to 32 of them; never
 * beginning with "-" (it would be read as an option), never all digits (tools
 * read those as IDs), never "." or "..".
 */
export function checkUserName(name: string): string | null {
  const ok = /^[A-Za-z0-9._-]{1,32}$/.test(name) && !name.startsWith('-') && !/^\d+$/.test(name) && name !== '.' && name !== '..';
  return ok ? null : '계정 이름은 영문, 숫자, ., _, - 만 쓸 수 있습니다 (1-32자, -로 시작하거나 숫자만으로 된 이름은 안 됩니다)';
}

/** A database name: letters, digits and "_", at most 64 (the server's limit). */
export function checkDatabaseName(name: string): string | null {
  return /^[A-Za-z0-9_]{1,64}$/.test(name) ? null : '데이터베이스 이름은 영문, 숫자, _ 만 쓸 수 있습니다 (최대 64자)';
}

/** A database account name: letters, digits and "_", at most 32 (MySQL's limit; MariaDB allows more). */
export function checkDatabaseUser(name: string): string | null {
  return /^[A-Za-z0-9_]{1,32}$/.test(name) ? null : 'DB 사용자 이름은 영문, 숫자, _ 만 쓸 수 있습니다 (최대 32자)';
}

/** Four decimal octets 0–255 without leading zeros (which some tools read as octal). */
export function checkIpv4(text: string): string | null {
  const octets = text.split('.');
  const ok = octets.length === 4 && octets.every((octet) => /^(0|[1-9]\d{0,2})$/.test(octet) && Number(octet) <= 255);
  return ok ? null : `IPv4 주소 형식이 올바르지 않습니다: ${text}`;
}

export function checkPort(text: string): string | null {
  const ok = /^[1-9]\d{0,4}$/.test(text) && Number(text) <= 65535;
  return ok ? null : '포트는 1-65535 사이의 숫자여야 합니다';
}

const MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];
const DAYS = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];
const CRON_FIELDS: { min: number; max: number; names?: string[] }[] = [
  { min: 0, max: 59 },
  { min: 0, max: 23 },
  { min: 1, max: 31 },
  { min: 1, max: 12, names: MONTHS },
  { min: 0, max: 7, names: DAYS },
];
const CRON_NICKNAMES = ['@reboot', '@yearly', '@annually', '@monthly', '@weekly', '@daily', '@midnight', '@hourly'];

function cronValue(text: string, field: (typeof CRON_FIELDS)[number]): number | null {
  if (/^\d+$/.test(text)) {
    const value = Number(text);
    return value >= field.min && value <= field.max ? value : null;
  }
  const at = field.names?.indexOf(text.toLowerCase()) ?? -1;
  return at < 0 ? null : at + field.min;
}

function cronFieldOk(text: string, field: (typeof CRON_FIELDS)[number]): boolean {
  return text.split(',').every((part) => {
    const match = /^([^/]+)(?:\/(\d+))?$/.exec(part);
    if (!match) return false;
    if (match[2] !== undefined && Number(match[2]) === 0) return false;
    if (match[1] === '*') return true;
    const range = match[1].split('-');
    if (range.length > 2) return false;
    const values = range.map((value) => cronValue(value, field));
    if (values.some((value) => value === null)) return false;
    return values.length === 1 || (values[0] as number) <= (values[1] as number);
  });
}

/** Five fields (minute, hour, day, month, weekday) with lists, ranges, steps and names, or a nickname such as "@daily". */
export function checkCronSchedule(schedule: string): string | null {
  const trimmed = schedule.trim();
  if (CRON_NICKNAMES.includes(trimmed)) return null;
  const fields = trimmed.split(/\s+/);
  const ok = fields.length === 5 && fields.every((field, index) => cronFieldOk(field, CRON_FIELDS[index]));
  return ok ? null : '크론 일정 형식이 올바르지 않습니다 (분 시 일 월 요일)';
}

/** An address with a plain local part and a domain; no quotes, blanks or shell characters. */
export function checkEmail(address: string): string | null {
  const at = address.lastIndexOf('@');
  const ok = at > 0 && /^[A-Za-z0-9._%+-]+$/.test(address.slice(0, at)) && checkDomain(address.slice(at + 1)) === null;
  return ok ? null : '이메일 형식이 올바르지 않습니다';
}

/** Any characters but line breaks and NUL, which end a line of chpasswd or an option file. */
export function checkPasswordCharacters(password: string): string | null {
  if (password === '') return '비밀번호를 입력하세요';
  return /[\r\n\0]/.test(password) ? '비밀번호에 줄바꿈이나 NUL 문자를 쓸 수 없습니다' : null;
}

/** "8.2", "7.4": major and minor as the packages name them. */
export function checkPhpVersion(version: string): string | null {
  return /^\d\.\d{1,2}$/.test(version) ? null : `PHP 버전 형식이 올바르지 않습니다: ${version}`;
}

/**
 * A directory that a site's configuration names (a document root): absolute,
 * normalised, and only letters, digits, ".", "_", "-" and "/", so no
 * configuration language reads part of it as syntax, a quote or a variable.
 */
export function checkSitePath(path: string): string | null {
  const segments = path.slice(1).split('/');
  const ok =
    path.length <= 4096 &&
    /^\/[A-Za-z0-9._/-]+$/.test(path) &&
    segments.every((segment) => segment !== '' && segment !== '.' && segment !== '..');
  return ok ? null : `경로는 / 로 시작하고 영문, 숫자, . _ - / 만 쓸 수 있습니다: ${path}`;
}
