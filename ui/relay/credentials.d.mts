export const CREDENTIAL_COMMANDS: Set<string>;
export function runCredentialCommand(cmd: string, args: unknown): Promise<{ ok: unknown } | { err: string }>;
