import { describe, expect, it } from 'vitest';
import {
  dumpFileOf,
  dumpPath,
  dumpProgress,
  dumpScript,
  dumpStamp,
  jobFiles,
  parseDumpFiles,
  restoreProgress,
  restoreScript,
  taskDatabase,
  taskName,
} from './dumps';

describe('dump names', () => {
  it('stamps UTC time and keeps odd names out of the path', () => {
    expect(dumpStamp(new Date(Date.UTC(2025, 0, 31, 9, 5, 0, 123)))).toBe('2025-01-31T09-05-00');
    expect(dumpPath("my db'; rm -rf /", '2025-01-31T09-05-00')).toBe('/tmp/my_db___rm_-rf___2025-01-31T09-05-00.sql');
  });

  it('lists only the dumps of the database, newest first', () => {
    const output = [
      'KOVRANE_DUMP 3598 1765000000.123 shop_2025-01-31T09-05-00.sql',
      'KOVRANE_DUMP 10 1765000100.0 shop_2025-02-01T10-00-00.sql',
      'KOVRANE_DUMP 10 1765000100.0 shop_x_2025-02-01T10-00-00.sql',
      'KOVRANE_DUMP 10 1765000100.0 shop_2025-02-01T10-00-00.sql.partial.AbCdEf',
    ].join('\n');
    expect(parseDumpFiles(output, 'shop').map((file) => [file.path, file.size])).toEqual([
      ['/tmp/shop_2025-02-01T10-00-00.sql', 10],
      ['/tmp/shop_2025-01-31T09-05-00.sql', 3598],
    ]);
  });

  it('carries the database through the task name', () => {
    expect(taskDatabase(taskName('db-dump', "a b'c"))).toEqual({ kind: 'db-dump', database: "a b'c" });
    expect(taskDatabase('packages:install:nginx')).toBeNull();
  });
});

describe('the job scripts', () => {
  it('reads the password only from the option file beside the script, and forgets it when done', () => {
    const login = { db_use_socket: false, db_user: 'app', db_password: 'p"w\\ #$' };
    expect(jobFiles(login)).toEqual({ KOVRANE_MYCNF: '[client]\nuser="app"\npassword="p\\"w\\\\ #$"\n' });
    expect(jobFiles({})).toEqual({});
    const script = dumpScript({
      database: 'shop',
      path: '/tmp/shop_2025-01-31T09-05-00.sql',
      owner: 'deploy',
      tables: 3,
      withPassword: true,
    });
    expect(script).toContain('mysqldump --defaults-extra-file="$KOVRANE_JOB_DIR/KOVRANE_MYCNF" --single-transaction --verbose -- \'shop\'');
    expect(script).toContain('rm -f -- "$KOVRANE_JOB_DIR/KOVRANE_MYCNF"');
    expect(script).toContain('p=$(mktemp "$f.partial.XXXXXX")');
    expect(script.indexOf('mv -f -T -- "$p" "$f"')).toBeGreaterThan(script.indexOf('if [ "$rc" -ne 0 ]'));
    const restore = restoreScript({
      database: "a'b",
      file: '/tmp/kovrane-restore-x/restore.sql',
      uploadDir: '/tmp/kovrane-restore-x',
      withPassword: false,
    });
    expect(restore).toContain("mysql '--database=a'\\''b' <\"$f\" &");
    expect(restore).toContain("rm -rf -- '/tmp/kovrane-restore-x'");
    expect(restore).not.toContain('KOVRANE_MYCNF');
  });

  it('reads progress from the log', () => {
    const dumpLog = ['KOVRANE_DUMP_TABLES=3', 'KOVRANE_DUMP_DONE=1', 'KOVRANE_DUMP_DONE=2'];
    expect(dumpProgress(dumpLog)).toBe('2/3 테이블');
    expect(dumpFileOf([...dumpLog, 'KOVRANE_DUMP_FILE=/tmp/shop_2025-01-31T09-05-00.sql'])).toBe('/tmp/shop_2025-01-31T09-05-00.sql');
    expect(dumpFileOf(['KOVRANE_DUMP_FILE=/etc/passwd'])).toBeNull();
    expect(restoreProgress(['KOVRANE_RESTORE_SIZE=200', 'KOVRANE_RESTORE_POS=0', 'KOVRANE_RESTORE_POS=50'])).toEqual({
      done: 50,
      total: 200,
    });
    expect(restoreProgress(['no size'])).toBeNull();
  });
});
