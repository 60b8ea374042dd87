// The two commands the Services page runs as root. The service name comes
// from the server, so it enters only as one single-quoted word; "--" keeps a
// name that begins with a dash from being read as an option.
import { shellQuote } from '../../lib/pure/quote';

export type ServiceAction = 'start' | 'stop' | 'restart';

/** systemctl with its complaints in the output (the change step adds the marker). */
export function serviceActionCommand(action: ServiceAction, name: string): string {
  return `systemctl ${action} -- ${shellQuote(name)} 2>&1`;
}

/** Prints lines such as ActiveState=active and Type=oneshot. */
export function serviceStateCommand(name: string): string {
  return `systemctl show -p Type -p ActiveState --no-pager -- ${shellQuote(name)} 2>/dev/null`;
}
