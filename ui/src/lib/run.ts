// How pages run shell commands on a server: exec_command as the login user,
// exec_sudo_command with root rights. A non-zero exit status is not an error
// of the call; a failed call rejects with the core's error text.
import { invoke } from '../bridge/transport';

export interface CommandResult {
  stdout?: string;
  stderr?: string;
  exit_code?: number;
}

/** The whole result of one command. */
export function runResult(serverId: string, command: string, root = false): Promise<CommandResult> {
  return invoke<CommandResult>(root ? 'exec_sudo_command' : 'exec_command', { serverId, command });
}

/** The command's standard output, "" when there is none. */
export async function run(serverId: string, command: string, root = false): Promise<string> {
  const result = await runResult(serverId, command, root);
  return result?.stdout ?? '';
}

/** The text of a rejected call (the core rejects with strings). */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error ?? '');
}
