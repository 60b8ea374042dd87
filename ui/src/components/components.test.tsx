// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { InlineConfirm } from './InlineConfirm';
import { QuestionHost } from './QuestionHost';
import { alert, confirm, pendingQuestions, prompt, withdrawQuestions } from './questions';
import { JobProgress } from './JobProgress';
import { StepLog } from './StepLog';
import { addNotice, MAX_NOTICES, sweepNotices, type Notice } from './noticeCenter';
import { VirtualTable, visibleRange, type Column } from './VirtualTable';

// Each test draws into an empty document.
afterEach(cleanup);

describe('visibleRange', () => {
  it.each([
    [0, 300, 30, 100_000, 5, [0, 15]],
    [30_000, 300, 30, 100_000, 5, [995, 1015]],
    [2_999_700, 300, 30, 100_000, 5, [99_985, 100_000]],
    [0, 300, 30, 3, 5, [0, 3]],
    [0, 300, 30, 0, 5, [0, 0]],
  ])('at %d of a %dpx view (%dpx rows, %d rows, overscan %d)', (top, height, row, count, overscan, range) =>
    expect(visibleRange(top, height, row, count, overscan)).toEqual(range),
  );
});

interface Row {
  name: string;
}
const COLUMNS: Column<Row>[] = [{ key: 'name', title: '이름', width: '1fr', render: (row) => row.name }];

describe('VirtualTable', () => {
  afterEach(() => vi.restoreAllMocks());

  it('draws only the rows in view of 100,000, and follows the scroll position', async () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(300);
    const rows = Array.from({ length: 100_000 }, (_, i) => ({ name: `file-${i}` }));
    render(<VirtualTable rows={rows} columns={COLUMNS} rowKey={(row) => row.name} rowHeight={30} overscan={2} testId="vt" />);
    expect(screen.getAllByRole('row')).toHaveLength(1 + 12);
    expect(screen.getByText('file-0')).toBeTruthy();

    const body = screen.getByTestId('vt').querySelector('.vt-body') as HTMLElement;
    body.scrollTop = 30 * 50_000;
    await act(async () => {
      fireEvent.scroll(body);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    expect(screen.queryByText('file-0')).toBeNull();
    expect(screen.getByText('file-50000')).toBeTruthy();
    expect(screen.getAllByRole('row').length).toBeLessThan(20);
  });

  it('recycles its row elements in place while scrolling, each at its row, and drops a focus inside', async () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(300);
    const rows = Array.from({ length: 1000 }, (_, i) => ({ name: `file-${i}` }));
    const columns: Column<Row>[] = [
      ...COLUMNS,
      { key: 'act', title: '', width: '40px', render: (row) => <button type="button">{`open ${row.name}`}</button> },
    ];
    render(<VirtualTable rows={rows} columns={columns} rowKey={(row) => row.name} rowHeight={30} overscan={2} testId="vt" recycleRows />);
    const body = screen.getByTestId('vt').querySelector('.vt-body') as HTMLElement;
    const scrollTo = (row: number) =>
      act(async () => {
        body.scrollTop = 30 * row;
        fireEvent.scroll(body);
        await new Promise((resolve) => requestAnimationFrame(resolve));
      });
    await scrollTo(100);
    const before = screen.getAllByRole('row').slice(1);
    screen.getByText('open file-103').focus();

    await scrollTo(105);
    const after = screen.getAllByRole('row').slice(1);
    expect(after).toEqual(before);
    expect(document.activeElement).toBe(document.body);
    const shown = after.map((row) => [row.getAttribute('aria-rowindex'), row.style.top, row.textContent]);
    expect(shown.map(([index]) => Number(index)).sort((a, b) => a - b)).toEqual(Array.from({ length: 14 }, (_, i) => 104 + i));
    for (const [index, top, text] of shown) {
      expect(top).toBe(`${(Number(index) - 1) * 30}px`);
      expect(text).toBe(`file-${Number(index) - 1}open file-${Number(index) - 1}`);
    }
  });

  it.each([
    [0, ['이름', '크기', '수정일']], // not laid out yet
    [800, ['이름', '크기', '수정일']],
    [600, ['이름', '크기', '수정일']],
    [599, ['이름', '크기']],
    [300, ['이름']],
  ])('at %dpx draws the columns %j, in headings and rows alike', (width, titles) => {
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(width);
    const columns: Column<Row>[] = [
      ...COLUMNS,
      { key: 'size', title: '크기', width: '80px', hideBelow: 400, render: () => '1 KB' },
      { key: 'time', title: '수정일', width: '140px', hideBelow: 600, render: () => '2026-01-01' },
    ];
    render(<VirtualTable rows={[{ name: 'a' }]} columns={columns} rowKey={(row) => row.name} testId="vt" />);
    expect(screen.getAllByRole('columnheader').map((cell) => cell.textContent)).toEqual(titles);
    const [head, row] = screen.getAllByRole('row');
    expect(row.querySelectorAll('[role="cell"]')).toHaveLength(titles.length);
    expect(row.style.gridTemplateColumns).toBe(head.style.gridTemplateColumns);
    expect(row.style.gridTemplateColumns.split(' ')).toHaveLength(titles.length);
  });

  it('shows the empty state when there are no rows', () => {
    render(<VirtualTable rows={[]} columns={COLUMNS} rowKey={(row) => row.name} empty={<span>없음</span>} />);
    expect(screen.getByText('없음')).toBeTruthy();
  });
});

describe('notice list', () => {
  const notice = (id: number, until: number): Notice => ({ id, kind: 'info', text: `n${id}`, until, serverId: null });
  it('keeps the five newest and sweeps the expired', () => {
    let list: Notice[] = [];
    for (let id = 1; id <= 7; id++) list = addNotice(list, notice(id, id * 1000));
    expect(list.map((entry) => entry.id)).toEqual([3, 4, 5, 6, 7]);
    expect(list).toHaveLength(MAX_NOTICES);
    expect(sweepNotices(list, 5000).map((entry) => entry.id)).toEqual([6, 7]);
    expect(sweepNotices(list, 0)).toBe(list);
  });
});

describe('InlineConfirm', () => {
  it('runs the action only after 확인', () => {
    const confirmed = vi.fn();
    render(<InlineConfirm label="삭제" question="삭제할까요?" onConfirm={confirmed} testId="del" />);
    fireEvent.click(screen.getByTestId('del'));
    fireEvent.click(screen.getByTestId('del-no'));
    expect(confirmed).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('del'));
    fireEvent.click(screen.getByTestId('del-yes'));
    expect(confirmed).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('del')).toBeTruthy();
  });
});

describe('StepLog and JobProgress', () => {
  it('marks each kind of step line', () => {
    render(
      <StepLog
        testId="log"
        lines={[
          { kind: 'start', text: '설정 쓰기' },
          { kind: 'ok', text: '설정 쓰기' },
          { kind: 'output', text: 'nginx: [emerg] unknown directive' },
          { kind: 'fail', text: '설정 검사 실패' },
        ]}
      />,
    );
    expect(screen.getByTestId('log').textContent).toBe('▶ 설정 쓰기✓ 설정 쓰기nginx: [emerg] unknown directive✕ 설정 검사 실패');
  });

  it.each([
    [null, undefined, '진행 중'],
    [0, undefined, '완료'],
    [100, undefined, '실패 (종료 코드 100)'],
    [null, '작업 상태 확인을 중단했습니다', '작업 상태 확인을 중단했습니다'],
  ])('status %j with error %j shows %s', (status, error, text) => {
    render(<JobProgress title="패키지 설치" status={status} tail={['Setting up nginx']} error={error} testId="job" />);
    expect(screen.getByTestId('job').textContent).toContain(text);
    expect(screen.getByTestId('job').textContent).toContain('Setting up nginx');
  });
});

describe('the question host', () => {
  it('asks one question at a time, in the language of the navigation, and answers by button or key', async () => {
    const { rerender } = render(<QuestionHost language="ko" />);
    let first: boolean | undefined;
    let second: string | null | undefined;
    act(() => {
      void confirm('정말 삭제?\n/var/www/site').then((answer) => (first = answer));
      void prompt('폴더 이름:', { initial: 'new' }).then((answer) => (second = answer));
    });
    expect(screen.getByTestId('question-text').textContent).toBe('정말 삭제?\n/var/www/site');
    expect(screen.getByTestId('question-ok').textContent).toBe('확인');
    expect(screen.getByTestId('question-cancel').textContent).toBe('취소');
    await act(async () => fireEvent.click(screen.getByTestId('question-ok')));
    expect(first).toBe(true);

    rerender(<QuestionHost language="en" />);
    expect(screen.getByTestId('question-ok').textContent).toBe('OK');
    fireEvent.change(screen.getByTestId('question-input'), { target: { value: 'made here' } });
    await act(async () => fireEvent.submit(screen.getByTestId('question')));
    expect(second).toBe('made here');

    act(() => alert('저장 완료'));
    expect(screen.queryByTestId('question-cancel')).toBeNull();
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }));
    expect(pendingQuestions()).toEqual([]);
  });

  it("withdraws a server's questions once it is no longer shown", async () => {
    let answer: boolean | undefined;
    void confirm('확인할까요?', { serverId: 'a' }).then((given) => (answer = given));
    void confirm('다른 질문', { serverId: 'b' });
    withdrawQuestions((serverId) => serverId === 'b');
    await Promise.resolve();
    expect(answer).toBe(false);
    expect(pendingQuestions().map((question) => question.serverId)).toEqual(['b']);
    withdrawQuestions(() => false);
  });
});
