// Applies a web-server configuration change on a server: kept, changed,
// tested, reloaded and checked, or put back (the script is in pure/sites/safeApply.ts).
import { errorText } from '../pure/outcome';
import { readApply, safeApplyScript, type ApplyResult, type ConfigChange } from '../pure/sites/safeApply';
import type { WebServer } from '../pure/sites/siteConfig';
import { runMarked } from './run';

/** Never rejects: a refused call or a path it will not touch is a failed result with that text. */
export async function safeApply(serverId: string, webServer: WebServer, changes: readonly ConfigChange[]): Promise<ApplyResult> {
  try {
    const script = safeApplyScript(webServer, changes);
    const outcome = await runMarked(serverId, script.command, { root: true, secrets: script.secrets });
    const result = readApply(outcome.output);
    // The marker has the last word: a run that said "applied" but did not end well is no success.
    return { ...result, ok: result.ok && outcome.ok, output: outcome.ok ? outcome.output : outcome.error };
  } catch (error) {
    return { ok: false, state: null, test: '', reload: '', retest: '', output: errorText(error) || '오류' };
  }
}
