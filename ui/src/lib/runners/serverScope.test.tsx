// @vitest-environment jsdom
// A page's state belongs to one server: a form, an editor and a question
// opened for server a are gone (or still bound to a) once the operator
// switches to b, on the real store. Actions keep running, show again when a
// is back, and tell how they ended; a press that cannot run says why.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { InlineConfirm } from '../../components/InlineConfirm';
import { currentNotices, dismissNotice } from '../../components/noticeCenter';
import { pendingQuestions } from '../../components/questions';
import { useStore } from '../../store/appStore';
import { useActiveServer } from './activeServer';
import { ServerScope } from './pageScope';
import { useAction, type ActionContext } from './useAction';

function select(activeServerId: string | null, connected: string[]) {
  act(() => useStore.setState({ activeServerId, connectedServers: new Set(connected) }));
}

const told = () => currentNotices().map((notice) => `${notice.serverId}:${notice.kind}:${notice.text}`);

/** Hands the test each action's context, and lets it end the action when it wants. */
const started: { context: ActionContext<string>; finish: () => void }[] = [];

/** A page with a form, an editor, an inline question and two actions: one that asks, one that runs on. */
function TestPage() {
  const { serverId, connected } = useActiveServer();
  const actions = useAction<string>(serverId, connected);
  const [name, setName] = useState('');
  const [editing, setEditing] = useState<string | null>(null);
  const [asked, setAsked] = useState<string | null>(null);
  const run = (key: string) => actions.start(key, key, (context) => new Promise<void>((finish) => started.push({ context, finish })));
  return (
    <div>
      <span data-testid="server">{serverId}</span>
      <input data-testid="form" value={name} onChange={(event) => setName(event.target.value)} />
      <button type="button" onClick={() => setEditing(`text of ${serverId}`)} data-testid="open-editor">
        edit
      </button>
      {editing !== null && <textarea data-testid="editor" value={editing} onChange={(event) => setEditing(event.target.value)} />}
      <InlineConfirm label="reboot" question="정말 재부팅?" onConfirm={() => setAsked(serverId)} testId="reboot" />
      <span data-testid="asked">{asked}</span>
      <button type="button" onClick={() => run('long')} data-testid="long">
        long
      </button>
      <span data-testid="running">{actions.runningLabel('long') ?? 'idle'}</span>
    </div>
  );
}

function renderPage() {
  return render(
    <ServerScope page="test" serverBound>
      <TestPage />
    </ServerScope>,
  );
}

describe('a page bound to the active server', () => {
  beforeEach(() => {
    started.length = 0;
    select('a', ['a', 'b']);
  });
  afterEach(() => {
    for (const entry of started) entry.finish();
    for (const notice of currentNotices()) dismissNotice(notice.id);
    cleanup();
  });

  it('drops the form, the editor and the inline question of server a when b is shown', () => {
    renderPage();
    fireEvent.change(screen.getByTestId('form'), { target: { value: 'typed on a' } });
    fireEvent.click(screen.getByTestId('open-editor'));
    fireEvent.click(screen.getByTestId('reboot'));
    expect(screen.getByTestId('editor')).toHaveProperty('value', 'text of a');
    expect(screen.getByTestId('reboot-yes')).toBeTruthy();

    select('b', ['a', 'b']);
    expect(screen.getByTestId('server').textContent).toBe('b');
    expect(screen.getByTestId('form')).toHaveProperty('value', '');
    expect(screen.queryByTestId('editor')).toBeNull();
    expect(screen.queryByTestId('reboot-yes')).toBeNull();
    // Nothing asked on a can be answered for b.
    fireEvent.click(screen.getByTestId('reboot'));
    fireEvent.click(screen.getByTestId('reboot-yes'));
    expect(screen.getByTestId('asked').textContent).toBe('b');
  });

  it("withdraws the program's question asked for a, and keeps a's running action a's", async () => {
    renderPage();
    fireEvent.click(screen.getByTestId('long'));
    const { context, finish } = started[0];
    let answer: boolean | undefined;
    void context.confirm('정말 삭제?').then((given) => (answer = given));
    expect(pendingQuestions().map((question) => question.message)).toEqual(['정말 삭제?']);

    select('b', ['a', 'b']);
    await act(async () => {});
    expect(pendingQuestions()).toEqual([]);
    expect(answer).toBe(false);
    expect(context.serverId).toBe('a');
    expect(screen.getByTestId('running').textContent).toBe('idle');

    // Back on a, the action still shows, and what it tells when it ends is told.
    select('a', ['a', 'b']);
    expect(screen.getByTestId('running').textContent).toBe('long');
    context.report('success', 'a done');
    expect(told()).toEqual(['a:success:a done']);
    await act(async () => finish());
    expect(screen.getByTestId('running').textContent).toBe('idle');
  });

  it('tells why a press does nothing: the action already runs, or the server is not connected', () => {
    renderPage();
    fireEvent.click(screen.getByTestId('long'));
    fireEvent.click(screen.getByTestId('long'));
    expect(started).toHaveLength(1);
    expect(told()).toEqual(['a:info:이미 진행 중입니다: long']);
    select('a', ['b']);
    fireEvent.click(screen.getByTestId('long'));
    expect(told()).toContain('a:error:서버에 연결되어 있지 않습니다');
  });

  it('tells a task that failed unexpectedly, named by its label', async () => {
    function Failing() {
      const actions = useAction<string>('a', true);
      return (
        <button
          type="button"
          onClick={() =>
            actions.start('x', '삭제', async () => {
              throw new Error('연결이 끊어졌습니다');
            })
          }
          data-testid="fail"
        >
          x
        </button>
      );
    }
    render(<Failing />);
    await act(async () => fireEvent.click(screen.getByTestId('fail')));
    expect(told()).toEqual(['a:error:삭제 실패: 연결이 끊어졌습니다']);
  });
});
