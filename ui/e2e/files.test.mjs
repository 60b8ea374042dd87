// The Files page against the test server (a booted Debian 12, tests/testhost)
// through the relay and the real core: names that ls would confuse, a link to
// a directory, editing that keeps every byte, guarded and checked changes with
// the overwrite question, uploads and downloads verified by checksum, a
// folder download packed in private, and a cancelled download.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import {
  answerDialogs,
  connect,
  needsTesthost,
  onTesthost,
  openPage,
  serverEntry,
  shot,
  testhost,
  testhostServer,
  uiForTests,
  waitUntil,
} from './support.mjs';

const ui = uiForTests();
const DIR = '/srv/kvt-files';

function setUpFolder() {
  const user = testhost.SUDO_USER;
  onTesthost(
    [
      `rm -rf ${DIR} && mkdir -p ${DIR}/sub/deeper && cd ${DIR}`,
      `printf 'two blanks' > 'a  b' && printf 'one blank' > 'a b'`,
      `printf 'line one\\r\\nline two\\r\\n' > crlf.txt`,
      `printf 'before\\nKOVRANE_EOF\\nafter' > eof.txt`,
      `head -c 300000 /dev/urandom | base64 > big.txt`,
      `printf 'root only\\n' > secret.conf && chmod 600 secret.conf`,
      `printf 'x' > x.txt && printf 'y' > y.txt && printf 'in sub' > sub/deeper/f`,
      `ln -s /etc etclink`,
      `head -c 1G /dev/zero > huge.bin`,
      `chown -R ${user}: ${DIR} && chown root: secret.conf && chmod 755 ${DIR}`,
    ].join(' && '),
  );
}

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');
const onHost = (command) => onTesthost(command);

/** Answers prompts from a queue, confirms with `confirmAnswer`, and records every dialog. */
function dialogs(page) {
  const prompts = [];
  let confirmAnswer = true;
  const seen = answerDialogs(page, (_message, type) => (type === 'prompt' ? prompts.shift() : confirmAnswer));
  return {
    seen,
    prompt: (...answers) => prompts.push(...answers),
    confirmWith: (answer) => {
      confirmAnswer = answer;
    },
    last: (type) => [...seen].reverse().find((d) => d.type === type)?.message,
  };
}

async function openFiles(page, id) {
  await connect(page, id);
  await openPage(page, 'files');
  await page.getByTestId('files-page').waitFor();
}

async function go(page, dir) {
  await page.getByTestId('files-path').fill(dir);
  await page.getByTestId('files-path').press('Enter');
  await page.locator(`[data-testid="files-page"][data-dir="${dir}"]`).waitFor();
  await waitUntil(() => page.getByTestId('files-refresh').isEnabled(), Boolean, 'the listing to end');
}

const names = (page) => page.getByTestId('files-name').locator('.files-name-text').allInnerTexts();
const row = (page, name) =>
  page
    .getByRole('row')
    .filter({ has: page.locator('.files-name-text', { hasText: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) }) });
const rowButton = (page, name, title) => row(page, name).getByRole('button', { name: `${name} ${title}`, exact: true });

async function waitForNames(page, predicate, what) {
  return waitUntil(() => names(page), predicate, what);
}

test(
  'browsing lists awkward names exactly, enters a linked directory, and edits files without changing a byte',
  needsTesthost(),
  async () => {
    setUpFolder();
    const page = await ui().newPage({ servers: [testhostServer('files1', { name: 'Files host' })] });
    const box = dialogs(page);
    await openFiles(page, 'files1');
    assert.equal(await page.locator('.page-title').innerText(), '파일 탐색기');

    await go(page, DIR);
    const listed = await waitForNames(page, (n) => n.includes('a  b'), 'the folder');
    assert.ok(listed.includes('a  b') && listed.includes('a b'), listed.join('|'));
    // Directories (the link to one included) come first.
    assert.deepEqual(listed.slice(0, 2).sort(), ['etclink', 'sub']);
    assert.match(await page.getByTestId('files-footer').innerText(), /개 항목 \(2개 폴더, \d+개 파일\)/);

    // The breadcrumb, the parent button and a link to a directory.
    await page.getByTestId('files-crumbs').getByRole('button', { name: 'srv' }).click();
    await page.locator('[data-testid="files-page"][data-dir="/srv"]').waitFor();
    await go(page, DIR);
    await row(page, 'etclink').dblclick();
    await page.locator(`[data-testid="files-page"][data-dir="${DIR}/etclink"]`).waitFor();
    await waitForNames(page, (n) => n.includes('apt'), 'the entries of /etc through the link');
    await page.getByTestId('files-up').click();
    await waitForNames(page, (n) => n.includes('crlf.txt'), 'the parent');

    // An unreadable directory says so.
    await go(page, '/root');
    assert.match(await page.getByTestId('files-list-error').innerText(), /읽기 권한 없음: .*Permission denied/);
    await go(page, DIR);
    await waitForNames(page, (n) => n.includes('crlf.txt'), 'the folder again');

    const edit = async (name, append) => {
      await rowButton(page, name, '편집').click();
      const editor = page.getByTestId('files-editor');
      await page.locator('.files-viewer-name', { hasText: name }).waitFor();
      const text = await editor.inputValue();
      await editor.focus();
      await editor.press('Control+End');
      await page.keyboard.type(append);
      await page.getByTestId('files-save').click();
      await waitUntil(
        () => box.last('alert') ?? '',
        (m) => m === '저장 완료',
        `the save of ${name}`,
      );
      box.seen.length = 0;
      await page.getByTestId('files-viewer-close').click();
      return text;
    };

    // CRLF stays CRLF; the final line break stays.
    assert.equal(await edit('crlf.txt', 'three\n'), 'line one\nline two\n');
    assert.equal(onHost(`cat ${DIR}/crlf.txt`), 'line one\r\nline two\r\nthree\r\n');
    // A line reading the old end marker, and no final line break.
    await edit('eof.txt', '\nmore');
    assert.equal(onHost(`cat ${DIR}/eof.txt`), 'before\nKOVRANE_EOF\nafter\nmore');
    // 300 KB, saved whole (no 1000-line or command-line cut).
    const before = onHost(`cat ${DIR}/big.txt`);
    await edit('big.txt', 'tail\n');
    assert.equal(sha(onHost(`cat ${DIR}/big.txt`)), sha(`${before}tail\n`));
    // A file only root can read opens with its content (never as an empty editor).
    await rowButton(page, 'secret.conf', '편집').click();
    await waitUntil(
      () => page.getByTestId('files-editor').inputValue(),
      (v) => v === 'root only\n',
      'the root-only file',
    );
    await shot(page, 'files-editor');
    await page.getByTestId('files-viewer-close').click();

    // Deleting "a  b" removes that file, never "a b".
    await rowButton(page, 'a  b', '삭제').click();
    await waitForNames(page, (n) => !n.includes('a  b'), 'the deletion');
    assert.equal(box.last('confirm'), '"a  b" 삭제?');
    assert.equal(onHost(`cat '${DIR}/a b'`), 'one blank');
    await page.close();
  },
);

test(
  'changes ask before overwriting, pass the guard and report failures; transfers are verified and can be cancelled',
  needsTesthost(),
  async () => {
    setUpFolder();
    const local = mkdtempSync(path.join(tmpdir(), 'kv-files-e2e-'));
    const page = await ui().newPage({
      servers: [testhostServer('files2', { name: 'Files host' }), testhostServer('files2-b', { name: 'Second host' })],
    });
    const box = dialogs(page);
    try {
      await connect(page, 'files2-b');
      await openFiles(page, 'files2');
      await go(page, DIR);
      await waitForNames(page, (n) => n.includes('x.txt'), 'the folder');

      // Rename onto an existing name: asked, Cancel keeps both, OK replaces.
      box.confirmWith(false);
      await rowButton(page, 'x.txt', '이름 변경').click();
      await page.getByTestId('files-rename-input').fill('y.txt');
      await page.getByTestId('files-rename-input').press('Enter');
      await waitUntil(
        () => box.last('confirm') ?? '',
        (m) => m.includes(`"${DIR}/y.txt" 이(가) 이미 있습니다`),
        'the overwrite question',
      );
      assert.equal(onHost(`cat ${DIR}/x.txt ${DIR}/y.txt`), 'xy');
      box.confirmWith(true);
      await rowButton(page, 'x.txt', '이름 변경').click();
      await page.getByTestId('files-rename-input').fill('y.txt');
      await page.getByTestId('files-rename-input').press('Enter');
      await waitForNames(page, (n) => !n.includes('x.txt'), 'the rename');
      assert.equal(onHost(`cat ${DIR}/y.txt`), 'x');

      // Copy and move with the prompts.
      box.prompt(`${DIR}/sub/y-copy.txt`);
      await rowButton(page, 'y.txt', '복사').click();
      await waitUntil(
        () => onHost(`ls ${DIR}/sub`),
        (o) => o.includes('y-copy.txt'),
        'the copy',
      );
      box.prompt(`${DIR}/sub`);
      await rowButton(page, 'y.txt', '이동').click();
      await waitForNames(page, (n) => !n.includes('y.txt'), 'the move');
      assert.equal(onHost(`cat ${DIR}/sub/y.txt`), 'x');

      // New folder: a name with ";" does nothing; a plain one is made.
      box.prompt('a;b');
      await page.getByTestId('files-new-folder').click();
      box.prompt('made here');
      await page.getByTestId('files-new-folder').click();
      await waitForNames(page, (n) => n.includes('made here'), 'the new folder');
      assert.equal(onHost(`ls ${DIR} | grep -c ';' || true`).trim(), '0');

      // Properties: starts at the current mode, applies -R below the folder.
      await rowButton(page, 'sub', '속성').click();
      assert.equal(await page.getByTestId('files-props-mode').inputValue(), '755');
      await page.getByTestId('files-props-mode').fill('750');
      await page.getByTestId('files-props-recursive').check();
      await page.getByTestId('files-props-apply').click();
      await waitUntil(
        () => onHost(`stat -c %a ${DIR}/sub/deeper`).trim(),
        (m) => m === '750',
        'the recursive mode',
      );
      assert.equal(onHost(`stat -c %a ${DIR}/sub/y.txt`).trim(), '750');

      // The guard refuses /etc before asking anything.
      await go(page, '/');
      box.seen.length = 0;
      await rowButton(page, 'etc', '삭제').click();
      await waitUntil(
        () => box.last('alert') ?? '',
        (m) => m.startsWith('삭제 실패: 최상위 디렉터리는 대상이 될 수 없습니다'),
        'the guard',
      );
      assert.equal(box.last('confirm'), undefined);
      assert.ok(onHost('ls -d /etc').includes('/etc'));

      // A recursive change through a link is judged where it lands: the link to /etc is refused.
      await go(page, DIR);
      const etcMode = onHost('stat -c %a /etc').trim();
      await rowButton(page, 'etclink', '속성').click();
      await page.getByTestId('files-props-mode').fill('700');
      await page.getByTestId('files-props-recursive').check();
      await page.getByTestId('files-props-apply').click();
      await waitUntil(
        () => box.last('alert') ?? '',
        (m) => m === `속성 변경 실패: 최상위 디렉터리는 대상이 될 수 없습니다: /etc (${DIR}/etclink → /etc)`,
        'the guard on the link target',
      );
      assert.equal(onHost('stat -c %a /etc').trim(), etcMode);
      // Deleting the link removes only the link, and the question says so.
      box.confirmWith(false);
      await rowButton(page, 'etclink', '삭제').click();
      await waitUntil(
        () => box.last('confirm') ?? '',
        (m) => m === '"etclink" 삭제?\n링크만 삭제되고 대상(/etc)은 그대로 남습니다.',
        'the link question',
      );
      box.confirmWith(true);
      // The login user's home folder is an account's home: the guard refuses it.
      await go(page, '/home');
      await rowButton(page, testhost.SUDO_USER, '삭제').click();
      await waitUntil(
        () => box.last('alert') ?? '',
        (m) => m === `삭제 실패: 사용자 홈 디렉터리 자체는 대상이 될 수 없습니다: /home/${testhost.SUDO_USER}`,
        'the guard on a home folder',
      );
      assert.ok(onHost(`ls -d /home/${testhost.SUDO_USER}`).includes(testhost.SUDO_USER));

      // The properties card and the rename bar opened for one server are gone after a switch to another.
      await go(page, DIR);
      await rowButton(page, 'sub', '속성').click();
      await page.getByTestId('files-props-mode').waitFor();
      await serverEntry(page, 'files2-b').click();
      await page.locator('[data-testid="server-entry"][data-server-id="files2-b"].active').waitFor();
      await page.getByTestId('files-page').waitFor();
      assert.equal(await page.getByTestId('files-props-mode').count(), 0);
      await serverEntry(page, 'files2').click();
      await page.getByTestId('files-page').waitFor();
      assert.equal(await page.getByTestId('files-props-mode').count(), 0);

      // Upload three files, one of which cannot be placed (a folder has its name).
      await go(page, DIR);
      writeFileSync(path.join(local, 'one.txt'), 'first file');
      writeFileSync(path.join(local, 'two.bin'), Buffer.from([0, 1, 2, 255, 13, 10]));
      writeFileSync(path.join(local, 'made here'), 'clashes with a folder');
      box.seen.length = 0;
      await page.getByTestId('files-picker').setInputFiles(['one.txt', 'two.bin', 'made here'].map((n) => path.join(local, n)));
      await waitUntil(
        () => box.last('alert') ?? '',
        (m) => m === '2/3개 파일 업로드 완료',
        'the upload summary',
      );
      assert.equal(onHost(`sha256sum ${DIR}/two.bin | cut -c1-64`).trim(), sha(Buffer.from([0, 1, 2, 255, 13, 10])));
      assert.equal(onHost(`cat ${DIR}/one.txt`), 'first file');
      const results = await page.getByTestId('files-transfer-result').allInnerTexts();
      assert.equal(results.filter((t) => t.includes('SHA-256 검증됨')).length, 2, results.join('\n'));
      assert.equal(results.filter((t) => t.startsWith('업로드 실패')).length, 1, results.join('\n'));
      assert.equal(onHost(`ls -A ${DIR} | grep -c kovrane-part || true`).trim(), '0');

      // Download a file and a folder; both checked against the server's sha256sum.
      box.prompt(path.join(local, 'one-back.txt'));
      await rowButton(page, 'one.txt', '다운로드').click();
      await waitUntil(
        () => page.getByTestId('files-transfer-result').allInnerTexts(),
        (t) => t.some((x) => x.startsWith('다운로드 완료')),
        'the download',
      );
      assert.equal(readFileSync(path.join(local, 'one-back.txt'), 'utf8'), 'first file');
      box.prompt(path.join(local, 'sub.tar.gz'));
      await rowButton(page, 'sub', '폴더 다운로드 (tar.gz)').click();
      await waitUntil(
        () => page.getByTestId('files-transfer-result').allInnerTexts(),
        (t) => t.filter((x) => x.startsWith('다운로드 완료')).length === 2,
        'the folder download',
        600,
      );
      assert.match(execFileSync('tar', ['tzf', path.join(local, 'sub.tar.gz')]).toString(), /sub\/deeper\/f/);
      assert.equal(onHost('ls -d /tmp/kovrane-dl-* 2>/dev/null | wc -l').trim(), '0');

      // A 1 GiB download cancelled on its progress bar leaves no local file.
      box.prompt(path.join(local, 'huge.bin'));
      await rowButton(page, 'huge.bin', '다운로드').click();
      await page.getByTestId('files-transfer-bar').waitFor();
      await shot(page, 'files-transfer');
      await page.getByTestId('files-transfer-cancel').click();
      await waitUntil(
        () => page.getByTestId('files-transfer-result').allInnerTexts(),
        (t) => t.some((x) => x.includes('전송 취소됨')),
        'the cancel',
      );
      assert.deepEqual(
        readdirSync(local).filter((n) => n.includes('huge')),
        [],
      );
      assert.ok(!existsSync(path.join(local, 'huge.bin')));
    } finally {
      await page.close();
      rmSync(local, { recursive: true, force: true });
      onHost(`rm -rf ${DIR}`);
    }
  },
);
