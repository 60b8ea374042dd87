// The runners on the private test sshd through the real core.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { sshdEnv } from '../../../test-support/core';
import { startLiveCore, sudoServer, type LiveCore } from '../../../test-support/liveCore';

const sshd = sshdEnv();

type Kit = {
  run: typeof import('./run');
  rootFile: typeof import('./rootFile');
  job: typeof import('./job');
  jobScript: typeof import('../pure/jobScript');
  steps: typeof import('./steps');
};

describe.skipIf(sshd === null)('runners on the test sshd (needs KOVRANE_TEST_SSHD_ENV)', () => {
  let core: LiveCore;
  let kit: Kit;
  const id = 'kit';
  const scratch = `/tmp/kovrane-kit-test-${process.pid}`;

  beforeAll(async () => {
    core = await startLiveCore();
    kit = {
      run: await import('./run'),
      rootFile: await import('./rootFile'),
      job: await import('./job'),
      jobScript: await import('../pure/jobScript'),
      steps: await import('./steps'),
    };
    await core.invoke('connect_server', { config: sudoServer(sshd!, id) });
    await kit.run.run(id, `rm -rf ${scratch} && mkdir -m 755 ${scratch}`, true);
  });

  afterAll(async () => {
    await kit?.run.run(id, `rm -rf ${scratch}`, true).catch(() => undefined);
    await core?.stop();
  });

  describe('runMarked', () => {
    it.each([
      ['a success', 'echo working', true, 'working', ''],
      ['a failure, with what the command said', 'echo "no such thing" && false', false, 'no such thing', 'no such thing'],
      // The shell ends before the marker: the same as a run cut at the silence limit.
      ['a missing marker', 'echo partial; exit 0', false, 'partial', '명령이 끝을 알리지 않았습니다 (시간 초과 또는 중단)\npartial'],
      [
        'a command whose own output contains the word',
        "echo 'copied KOVRANE_OK.txt'; false",
        false,
        'copied KOVRANE_OK.txt',
        'copied KOVRANE_OK.txt',
      ],
    ])('judges %s by the marker line', async (_case, command, ok, output, error) => {
      expect(await kit.run.runMarked(id, command)).toEqual({ ok, output, error });
    });

    it('runs as root, and reports a call the core refused as a failure with its text', async () => {
      expect(await kit.run.runMarked(id, 'test "$(id -u)" = 0', { root: true })).toMatchObject({ ok: true });
      expect(await kit.run.runMarked('nobody-connected', 'true')).toEqual({
        ok: false,
        output: '',
        error: '서버에 연결되어 있지 않습니다',
      });
    });
  });

  describe('runWithSecrets', () => {
    it('hands the secret over as a file that neither the command text nor sudo log shows', async () => {
      const secret = `p#1\\x"y '$HOME' 비밀 ${process.pid}`;
      const result = await kit.run.runWithSecrets(id, 'sha256sum < "$TOKEN"', { TOKEN: secret }, true);
      const { createHash } = await import('node:crypto');
      expect(result.stdout).toContain(createHash('sha256').update(secret).digest('hex'));
      const log = await kit.run.run(id, `cat '${sshd!.SSHD_SUDO_LOG}'`, true);
      expect(log).not.toContain(`비밀 ${process.pid}`);
    });
  });

  describe('writeRootFile', () => {
    const digest = async (path: string) => (await kit.run.run(id, `sha256sum < '${path}'`, true)).trim().split(/\s+/)[0];
    const sha = async (text: string) => (await import('node:crypto')).createHash('sha256').update(text).digest('hex');

    it('writes any content exactly: end-marker lines, quotes, no final newline, a size past the command-line limit', async () => {
      const big = `EOF\nKOVRANE_CONF\n'$(touch ${scratch}/ran)'\n\`id\`\n${'x'.repeat(200_000)}\nlast line without newline`;
      const path = `${scratch}/new.conf`;
      expect(await kit.rootFile.writeRootFile(id, path, big, { mode: '640' })).toMatchObject({ ok: true });
      expect(await digest(path)).toBe(await sha(big));
      expect(await kit.run.run(id, `stat -c '%a %U' ${path}; test -e ${scratch}/ran && echo ran`, true)).toBe('640 root\n');
    });

    it('keeps owner and mode of an existing file and backs the old content up first', async () => {
      const path = `${scratch}/owned.txt`;
      const user = sshd!.KEY_USER;
      await kit.run.run(id, `printf 'old\\n' > ${path} && chown ${user}:${user} ${path} && chmod 604 ${path}`, true);
      const outcome = await kit.rootFile.writeRootFile(id, path, 'new\n', { mode: '600', backupDir: `${scratch}/backups` });
      expect(outcome).toMatchObject({ ok: true });
      expect(await kit.run.run(id, `stat -c '%a %U %G' ${path}; cat ${path}; cat ${scratch}/backups/*`, true)).toBe(
        `604 ${user} ${user}\nnew\nold\n`,
      );
    });

    it('refuses a target that is not a regular file, and a missing directory, as failures', async () => {
      const directory = await kit.rootFile.writeRootFile(id, scratch, 'x');
      expect(directory).toMatchObject({ ok: false, error: `일반 파일이 아닙니다: ${scratch}` });
      const missing = await kit.rootFile.writeRootFile(id, `${scratch}/no/such/file`, 'x');
      expect(missing.ok).toBe(false);
      expect(missing.error).toContain('No such file or directory');
    });
  });

  describe('runJob', () => {
    it('runs detached, reports progress, the exit status and the log tail, and removes its directory', async () => {
      const seen: (number | null)[] = [];
      const script = 'echo "as $(id -u)"\nsleep 2\necho second\nexit 3\n';
      const result = await kit.job.runJob(id, script, { root: true, pollMs: 300, onProgress: (state) => seen.push(state.status) });
      expect(result).toMatchObject({ status: 3, tail: ['as 0', 'second'] });
      // In root's own job folder, which only root may enter.
      expect(result.dir).toMatch(/^\/root\/\.kovrane\/jobs\/job-[A-Za-z0-9]+$/);
      expect(await kit.run.run(id, 'stat -c %a:%u /root/.kovrane/jobs', true)).toBe('700:0\n');
      // It was polled while it ran: the starting call did not wait for it.
      expect(seen.slice(0, -1)).toContain(null);
      expect(await kit.run.run(id, `test -e ${result.dir} || echo gone`, true)).toBe('gone\n');
    });

    it('shows a last line still being written, while the job runs and once it ended', async () => {
      const running: string[][] = [];
      const script = "echo first\nprintf 'Waiting for cache lock...'\nsleep 2\nprintf ' got it'\n";
      const result = await kit.job.runJob(id, script, {
        root: true,
        pollMs: 300,
        onProgress: (state) => state.status === null && running.push(state.tail),
      });
      expect(running).toContainEqual(['first', 'Waiting for cache lock...']);
      expect(result).toMatchObject({ status: 0, tail: ['first', 'Waiting for cache lock... got it'] });
    });

    it('outlives the polling: stopped polling leaves the job running on the server', async () => {
      let polls = 0;
      // The job goes on only once the test has stopped polling, however slow the machine.
      const go = `${scratch}/outlive-go`;
      const result = await kit.job.runJob(id, `while [ ! -e ${go} ]; do sleep 0.1; done; touch ${scratch}/job-done`, {
        root: true,
        pollMs: 100,
        keepPolling: () => polls++ < 1,
      });
      expect(result.status).toBeNull();
      expect(result.error).toContain('작업은 서버에서 계속됩니다');
      await kit.run.run(id, `touch ${go}`, true);
      await expect.poll(() => kit.run.run(id, `test -e ${scratch}/job-done && echo done`), { timeout: 10_000 }).toBe('done\n');
      await kit.run.run(id, `rm -rf ${result.dir}`, true);
    });

    it('is found again by its task and followed to its end', async () => {
      let polls = 0;
      // The job waits for a word from the test, so it is still running when looked for, however slow the machine.
      const go = `${scratch}/pickup-go`;
      const script = kit.jobScript.taskScript('tests:pickup', `while [ ! -e ${go} ]; do sleep 0.1; done\necho finished\nexit 4\n`);
      const left = await kit.job.runJob(id, script, { root: true, pollMs: 100, keepPolling: () => polls++ < 1 });
      expect(left.status).toBeNull();
      const found = await kit.job.findJobs(id, 'tests:', true);
      expect(found).toContainEqual({ dir: left.dir, status: null, task: 'tests:pickup' });
      await kit.run.run(id, `touch ${go}`, true);
      const result = await kit.job.followJob({ serverId: id, dir: left.dir!, root: true }, { pollMs: 200 });
      expect(result).toMatchObject({ status: 4, tail: ['finished'] });
      expect(await kit.job.findJobs(id, 'tests:', true)).not.toContainEqual(expect.objectContaining({ dir: left.dir }));
      expect(() => kit.jobScript.taskScript('bad task; rm', 'true')).toThrow();
    });

    it('never finds a job another account planted where jobs once lay, nor in a job folder that is not its own', async () => {
      // Written by the login user, not root: a "finished upgrade" the page must not report.
      const planted = '/tmp/kovrane-job-Planted0001';
      await kit.run.run(
        id,
        `mkdir -p ${planted} && printf '# KOVRANE_TASK=tests:planted\\n' >${planted}/script && echo 0 >${planted}/status`,
      );
      try {
        expect(await kit.job.findJobs(id, 'tests:', true)).toEqual([]);
        // The login user's own job folder, swapped for a link to another folder, is refused.
        await kit.run.run(
          id,
          'rm -rf ~/.kovrane && mkdir -p /tmp/kvt-elsewhere-$(id -u) ~/.kovrane && ln -s /tmp/kvt-elsewhere-$(id -u) ~/.kovrane/jobs',
        );
        await expect(kit.job.findJobs(id, 'tests:', false)).resolves.toEqual([]);
        await expect(kit.job.startJob(id, 'true', false)).rejects.toThrow(/작업 폴더가 이 계정만의 것이 아닙니다/);
      } finally {
        await kit.run.run(id, `rm -rf ${planted} ~/.kovrane /tmp/kvt-elsewhere-$(id -u)`);
      }
    });

    it('builds apt-get without questions and with the lock timeout', () => {
      expect(kit.jobScript.aptGet('install -- nginx')).toBe(
        'DEBIAN_FRONTEND=noninteractive NEEDRESTART_MODE=a apt-get -y -q -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold -o DPkg::Lock::Timeout=300 install -- nginx </dev/null',
      );
    });
  });

  describe('runSteps', () => {
    it('stops at the first failing step and logs its output', async () => {
      const log: string[] = [];
      const result = await kit.steps.runSteps(
        id,
        [
          { label: 'one', command: `touch ${scratch}/one`, root: true },
          { label: 'two', command: 'echo "broken config"; false' },
          { label: 'three', command: `touch ${scratch}/three`, root: true },
        ],
        { onLog: (line) => log.push(`${line.kind} ${line.text}`) },
      );
      expect(result).toEqual({ ok: false, failedAt: 1, error: 'broken config' });
      expect(log).toEqual(['start one', 'ok one', 'start two', 'output broken config', 'fail two 실패']);
      expect(await kit.run.run(id, `ls ${scratch}`, true)).not.toContain('three');
    });

    it('stops before the next step once its server is gone', async () => {
      let allowed = 1;
      const log: string[] = [];
      const result = await kit.steps.runSteps(
        id,
        [
          { label: 'a', command: 'true' },
          { label: 'b', command: 'true' },
        ],
        {
          onLog: (line) => log.push(`${line.kind} ${line.text}`),
          keepGoing: () => allowed-- > 0,
        },
      );
      expect(result).toMatchObject({ ok: false, failedAt: 1 });
      expect(log).toEqual(['start a', 'ok a', 'stopped 중단됨: b']);
    });
  });
});
