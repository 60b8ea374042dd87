// The SQL console: free statements against the selected database, and an
// UPDATE made from an edited result cell that names its row by the table's
// real key, runs only when that key names exactly one row, and says so when
// it does not.
import { useCallback, useState } from 'react';
import { useAction } from '../../shell/pageContract';
import { mysql, report } from './mysqlRunner';
import { markedCount, parseStructure } from './parse';
import { chooseAddress } from './schema';
import { structureSql } from './sql';
import {
  consoleAnswer,
  matchedProblem,
  queryTable,
  resultKey,
  updateRun,
  updateText,
  type ConsoleAnswer,
  type ConsoleEdit,
} from './sqlConsole';

export interface CellEdit {
  row: number;
  column: number;
  draft: string;
}

export function useSqlConsole(serverId: string, database: string | null, onRan: () => void) {
  const [query, setQuery] = useState('');
  const [answer, setAnswer] = useState<ConsoleAnswer | null>(null);
  const [ranQuery, setRanQuery] = useState('');
  const [elapsed, setElapsed] = useState('');
  const [editing, setEditing] = useState<CellEdit | null>(null);
  const [generated, setGenerated] = useState<{ edit: ConsoleEdit; text: string } | null>(null);
  const actions = useAction<string>(serverId, true);
  const { start } = actions;

  const execute = useCallback(
    (text: string) => {
      const statement = text.trim();
      if (database === null || statement === '') return;
      setAnswer(null);
      setElapsed('');
      setEditing(null);
      start('run', '실행 중...', async ({ serverId: pinned, current }) => {
        const began = performance.now();
        const result = await mysql(pinned, statement, { database });
        if (!current()) return;
        setElapsed(`${((performance.now() - began) / 1000).toFixed(2)}s`);
        setRanQuery(statement);
        setAnswer(consoleAnswer(result));
        onRan();
      });
    },
    [database, start, onRan],
  );

  const runQuery = useCallback(() => execute(query), [execute, query]);

  /** Makes the UPDATE for the edited cell, after checking the result can name its row. */
  const generate = useCallback(() => {
    if (!editing || answer?.kind !== 'grid' || database === null) return;
    const { row, column, draft } = editing;
    const values = answer.rows[row];
    if (!values || draft === (values[column] ?? '')) return setEditing(null);
    const source = queryTable(ranQuery);
    if (!source) return report(serverId, true, 'UPDATE 생성 실패: 한 테이블만 읽은 결과(FROM 뒤 테이블 하나)만 편집할 수 있습니다');
    const ref = { database: source.database ?? database, table: source.table };
    start('generate', 'UPDATE 생성 중...', async ({ serverId: pinned, current }) => {
      const result = await mysql(pinned, structureSql(ref), { noColumnNames: true });
      const structure = result.ok ? parseStructure(result.rows) : null;
      if (!structure || structure.columns.length === 0)
        return report(pinned, current(), `UPDATE 생성 실패: ${result.ok ? `테이블 ${ref.table}을(를) 찾을 수 없습니다` : result.error}`);
      const target = structure.columns.find((candidate) => candidate.name.toLowerCase() === answer.columns[column].toLowerCase());
      if (!target)
        return report(pinned, current(), `UPDATE 생성 실패: 결과 열 ${answer.columns[column]}은(는) 테이블 ${ref.table}의 열이 아닙니다`);
      if (target.generated) return report(pinned, current(), `UPDATE 생성 실패: ${target.name}은(는) 계산되는 열입니다`);
      const key = resultKey(chooseAddress(structure.columns, structure.keys, false), answer.columns, values);
      if (typeof key === 'string') return report(pinned, current(), `UPDATE 생성 실패: ${key}`);
      if (!current()) return;
      const edit: ConsoleEdit = { ...ref, column: target.name, value: draft, key };
      setAnswer((previous) =>
        previous?.kind === 'grid'
          ? {
              ...previous,
              rows: previous.rows.map((cells, index) => (index === row ? cells.map((cell, at) => (at === column ? draft : cell)) : cells)),
            }
          : previous,
      );
      setEditing(null);
      setGenerated({ edit, text: updateText(edit) });
    });
  }, [editing, answer, database, ranQuery, serverId, start]);

  const runGenerated = useCallback(() => {
    if (!generated) return;
    const { edit } = generated;
    start('update', '실행 중...', async ({ serverId: pinned, current }) => {
      const result = await mysql(pinned, updateRun(edit), { noColumnNames: true });
      const problem = result.ok ? matchedProblem(markedCount(result.rows, 'MATCHED')) : result.error;
      if (problem) return report(pinned, current(), `실행 실패: ${problem}`);
      if (!current()) return;
      setGenerated(null);
      execute(ranQuery);
    });
  }, [generated, start, execute, ranQuery]);

  const toEditor = useCallback(() => {
    if (!generated) return;
    setQuery(generated.text);
    setGenerated(null);
  }, [generated]);

  return {
    query,
    setQuery,
    answer,
    elapsed,
    runQuery,
    running: actions.runningLabel('run') !== undefined,
    editing,
    setEditing,
    generate,
    generated,
    closeGenerated: () => setGenerated(null),
    runGenerated,
    toEditor,
    busy: actions.runningLabel,
  };
}
