// Which address-echo service tells the server its public address: the
// setting "addressEchoServices" (a list of http(s) addresses, the first one
// used), or the built-in one. An entry that is not a plain http(s) address is
// skipped: it goes into a command.
import { ADDRESS_ECHO_URL } from '../../store/publicHosts';

const PLAIN_URL = /^https?:\/\/[A-Za-z0-9.-]+(:\d{1,5})?(\/[A-Za-z0-9._~/-]*)?$/;

export function addressEchoService(settings: Record<string, unknown>): string | null {
  const configured = settings.addressEchoServices;
  const list = Array.isArray(configured) ? configured.filter((entry): entry is string => typeof entry === 'string') : [ADDRESS_ECHO_URL];
  return list.find((entry) => PLAIN_URL.test(entry)) ?? null;
}
