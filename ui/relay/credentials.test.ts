// The relay's credential commands against the session's real keyring
// (run the tests through scripts/with-keyring.sh).
import { describe, expect, it } from 'vitest';
import { runCredentialCommand } from './credentials.mjs';

describe.skipIf(!process.env.DBUS_SESSION_BUS_ADDRESS)('credential commands through secret-tool', () => {
  const reference = `kovrane-credential:test-${process.pid}/password`;

  it('stores, loads and deletes a secret byte for byte', async () => {
    const secret = ` 수도 s'udo "pw" \\ $(id)\n2 `;
    expect(await runCredentialCommand('credential_store', { reference, secret })).toEqual({ ok: null });
    expect(await runCredentialCommand('credential_load', { reference })).toEqual({ ok: secret });
    expect(await runCredentialCommand('credential_delete', { reference })).toEqual({ ok: null });
    expect(await runCredentialCommand('credential_load', { reference })).toEqual({ ok: null });
    // Deleting what is not there is not an error.
    expect(await runCredentialCommand('credential_delete', { reference })).toEqual({ ok: null });
  });

  it('answers a missing argument like the core does', async () => {
    expect(await runCredentialCommand('credential_store', { reference })).toEqual({
      err: 'invalid args `secret` for command `credential_store`: command credential_store missing required key secret',
    });
  });
});
