// The layer rules of the lint, run on small texts placed where a real file
// would lie: the purity rule is a rule of folders and names, so a new pure
// module is held to it without anyone adding it to a list.
import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const ui = fileURLToPath(new URL('..', import.meta.url));
const eslint = new ESLint({ cwd: ui });

async function restrictedImports(filePath: string, text: string): Promise<string[]> {
  const [result] = await eslint.lintText(text, { filePath });
  return result.messages.filter((message) => message.ruleId === 'no-restricted-imports').map((message) => message.message);
}

describe('layer rules', () => {
  it.each([
    ['a pure kit module importing a runner', 'src/lib/pure/newReader.ts', "import { run } from '../runners/run';\nexport const f = run;\n"],
    ['a pure kit module importing React', 'src/lib/pure/newReader.ts', "import { useState } from 'react';\nexport const f = useState;\n"],
    [
      'page commands reaching a runner',
      'src/pages/NewPage/commands.ts',
      "import { runJob } from '../../lib/runners/job';\nexport const f = runJob;\n",
    ],
    [
      'a page parser importing the contract',
      'src/pages/NewPage/parse.ts',
      "import { run } from '../../shell/pageContract';\nexport const f = run;\n",
    ],
    [
      'a page parser importing a page runner',
      'src/pages/NewPage/parse.ts',
      "import { send } from './sendRunner';\nexport const f = send;\n",
    ],
    [
      'a page reaching the transport',
      'src/pages/NewPage/useNew.ts',
      "import { invoke } from '../../bridge/transport';\nexport const f = invoke;\n",
    ],
  ])('rejects %s', async (_what, file, text) => {
    expect(await restrictedImports(file, text)).not.toEqual([]);
  });

  it.each([
    [
      'a hook using the contract',
      'src/pages/NewPage/useNew.ts',
      "import { run } from '../../shell/pageContract';\nexport const f = run;\n",
    ],
    ['a runner of the kit', 'src/lib/runners/newRunner.ts', "import { invoke } from '../../bridge/transport';\nexport const f = invoke;\n"],
    [
      'page commands using pure modules',
      'src/pages/NewPage/commands.ts',
      "import { aptGet } from '../../lib/pure/jobScript';\nexport const f = aptGet;\n",
    ],
    [
      'a pure module importing only types',
      'src/shell/newFlow.ts',
      "import type { StoreApi } from 'zustand';\nexport type S = StoreApi<number>;\n",
    ],
  ])('allows %s', async (_what, file, text) => {
    expect(await restrictedImports(file, text)).toEqual([]);
  });
});
