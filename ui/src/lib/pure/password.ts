// Passwords the program makes up (database accounts, application admins):
// from the platform's cryptographic source, each character drawn without
// bias by rejection sampling, in a fixed length.

export const PASSWORD_LENGTH = 24;
/** Letters and digits only: the password may end up in PHP, .env or option files. */
export const PASSWORD_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';

export function generatePassword(length = PASSWORD_LENGTH, alphabet = PASSWORD_ALPHABET): string {
  // The largest multiple of the alphabet size below 256: bytes at or above it would favour the first characters.
  const limit = 256 - (256 % alphabet.length);
  let result = '';
  const buffer = new Uint8Array(length * 2);
  while (result.length < length) {
    crypto.getRandomValues(buffer);
    for (const byte of buffer) {
      if (byte < limit && result.length < length) result += alphabet[byte % alphabet.length];
    }
  }
  return result;
}
