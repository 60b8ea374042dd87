// How pages run shell commands on a server: exec_command as the login user,
// exec_sudo_command with root rights, exec_with_secrets when the command needs
// secrets. A non-zero exit status is not an error of the call; a failed call
// rejects with the core's error text.
import { invoke } from '../../bridge/transport';
import { withMarker } from '../pure/markers';
import { errorText, outcomeOf, type ActionOutcome, type CommandResult, type Secrets } from '../pure/outcome';

/** The whole result of one command. */
export function runResult(serverId: string, command: string, root = false): Promise<CommandResult> {
  return invoke<CommandResult>(root ? 'exec_sudo_command' : 'exec_command', { serverId, command });
}

/** The command's standard output, "" when there is none. */
export async function run(serverId: string, command: string, root = false): Promise<string> {
  const result = await runResult(serverId, command, root);
  return result?.stdout ?? '';
}

/**
 * Runs a command that needs secrets: each secret is written to an owner-only
 * file on the server, whose path the command reads from the variable of the
 * secret's name ("$NAME"); the files are gone when the call returns.
 */
export function runWithSecrets(serverId: string, command: string, secrets: Secrets, root = false): Promise<CommandResult> {
  return invoke<CommandResult>('exec_with_secrets', { serverId, command, useSudo: root, secrets });
}

export interface MarkedOptions {
  root?: boolean;
  secrets?: Secrets;
}

/**
 * A changing command: run with the success/failure marker appended and judged
 * by it. A missing marker (a run cut at the silence limit, a shell that exited
 * early) is a failure showing the last lines of output. A rejected call is a
 * failure too, with the core's error text; this never rejects.
 */
export async function runMarked(serverId: string, command: string, options: MarkedOptions = {}): Promise<ActionOutcome> {
  const text = withMarker(command);
  try {
    const result = options.secrets
      ? await runWithSecrets(serverId, text, options.secrets, options.root ?? false)
      : await runResult(serverId, text, options.root ?? false);
    return outcomeOf(result?.stdout ?? '');
  } catch (error) {
    return { ok: false, output: '', error: errorText(error) || '오류' };
  }
}
