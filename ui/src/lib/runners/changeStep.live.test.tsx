// @vitest-environment jsdom
// The kit's change step through the real core on the test sshd: a command's
// marker decides, success is told and reloads, a failure is told in the
// command's own words and reloads nothing.
import { act, renderHook } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { sshdEnv } from '../../../test-support/core';
import { startLiveCore, sudoServer, type LiveCore } from '../../../test-support/liveCore';

const sshd = sshdEnv();

describe.skipIf(sshd === null)('the change step (needs KOVRANE_TEST_SSHD_ENV)', () => {
  let core: LiveCore;
  let kit: {
    useAction: typeof import('./useAction').useAction;
    store: typeof import('../../store/appStore').useStore;
    notices: typeof import('../../components/noticeCenter');
  };
  const id = 'change';

  beforeAll(async () => {
    core = await startLiveCore();
    kit = {
      useAction: (await import('./useAction')).useAction,
      store: (await import('../../store/appStore')).useStore,
      notices: await import('../../components/noticeCenter'),
    };
    await core.invoke('connect_server', { config: sudoServer(sshd!, id) });
    kit.store.setState({ activeServerId: id, connectedServers: new Set([id]) });
  }, 60_000);

  afterAll(async () => {
    await core?.stop();
  });

  it('tells success and reloads; tells a failure in the command’s words; never rejects', async () => {
    const reload = vi.fn();
    const { result } = renderHook(() => kit.useAction<string>(id, true, { reload }));
    const outcomes: boolean[] = [];
    await act(async () => {
      await new Promise<void>((done) => {
        result.current.start('k', '변경', async (context) => {
          outcomes.push((await context.change('id -u', { what: '변경', success: (output) => `uid ${output}` })).ok);
          outcomes.push((await context.change("echo 'unit kvt.service not found'; false", { what: '재시작', reload: true })).ok);
          outcomes.push((await context.change('exit 0', { what: '중단', root: false })).ok);
          done();
        });
      });
    });
    expect(outcomes).toEqual([true, false, false]);
    expect(reload).toHaveBeenCalledTimes(1);
    const texts = kit.notices.currentNotices().map((notice) => `${notice.kind}:${notice.text}`);
    expect(texts[0]).toBe('success:uid 0');
    expect(texts[1]).toBe('error:재시작 실패: unit kvt.service not found');
    // A shell that left before the marker: the change did not prove itself.
    expect(texts[2]).toMatch(/^error:중단 실패: 명령이 끝을 알리지 않았습니다/);
  }, 60_000);
});
