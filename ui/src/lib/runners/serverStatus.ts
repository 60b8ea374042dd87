// get_server_status for every caller. The connect flow asks once right after
// a connect while the Dashboard it opens asks at once too: both get the same
// snapshot from one remote run.
import { invoke } from '../../bridge/transport';
import type { ServerStatus } from '../../store/types';
import { sharedInFlight } from '../pure/singleFlight';

export const fetchServerStatus = sharedInFlight((serverId: string) => invoke<ServerStatus>('get_server_status', { serverId }));
