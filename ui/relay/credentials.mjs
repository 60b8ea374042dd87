// The credential commands of the desktop program, for pages served through
// the relay: the same desktop keyring, reached with secret-tool over D-Bus.
import { spawn } from 'node:child_process';

const SERVICE = 'com.zelvar.velstrom';
const UNAVAILABLE = '자격 증명 저장소를 사용할 수 없습니다: ';

export const CREDENTIAL_COMMANDS = new Set(['credential_store', 'credential_load', 'credential_delete']);

function secretTool(args, input) {
  return new Promise((resolve) => {
    let child;
    try {
      child = spawn('secret-tool', args, { stdio: ['pipe', 'pipe', 'pipe'] });
    } catch (error) {
      resolve({ code: -1, stdout: '', stderr: String(error) });
      return;
    }
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', (error) => resolve({ code: -1, stdout: '', stderr: error.message }));
    child.on('close', (code) =>
      resolve({ code, stdout: Buffer.concat(out).toString('utf8'), stderr: Buffer.concat(err).toString('utf8').trim() }),
    );
    child.stdin.on('error', () => undefined);
    child.stdin.end(input ?? '');
  });
}

function failure(result) {
  return UNAVAILABLE + (result.stderr || `secret-tool exit ${result.code}`);
}

// The core's own wording for a missing or mistyped argument.
function invalidArg(cmd, name) {
  return { err: `invalid args \`${name}\` for command \`${cmd}\`: command ${cmd} missing required key ${name}` };
}

function textArg(args, name) {
  const value = args?.[name];
  return typeof value === 'string' ? value : null;
}

/** Answers one credential command: `{ ok }` or `{ err }`. */
export async function runCredentialCommand(cmd, args) {
  const reference = textArg(args, 'reference');
  if (reference === null) return invalidArg(cmd, 'reference');
  const attributes = ['service', SERVICE, 'reference', reference];
  if (cmd === 'credential_store') {
    const secret = textArg(args, 'secret');
    if (secret === null) return invalidArg(cmd, 'secret');
    const result = await secretTool(['store', `--label=Kovrane ${reference}`, ...attributes], secret);
    return result.code === 0 ? { ok: null } : { err: failure(result) };
  }
  if (cmd === 'credential_load') {
    const result = await secretTool(['lookup', ...attributes]);
    if (result.code === 0) return { ok: result.stdout };
    // A lookup that finds nothing exits 1 without a word.
    return result.stderr === '' && result.code === 1 ? { ok: null } : { err: failure(result) };
  }
  const result = await secretTool(['clear', ...attributes]);
  return result.code === 0 || (result.code === 1 && result.stderr === '') ? { ok: null } : { err: failure(result) };
}
