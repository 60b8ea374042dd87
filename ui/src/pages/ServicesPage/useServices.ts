// The Services page's data and actions: the list through the page data hook,
// start/stop/restart through the action hook (one running action per service,
// each pinned to the server it started on).
import { useCallback, useState } from 'react';
import { errorText, invoke, run, useAction, useLater, usePageData } from '../../shell/pageContract';
import { serviceActionCommand, serviceStateCommand, type ServiceAction } from './commands';
import type { ServiceInfo } from '../../lib/pure/records';
import {
  BRIDGE_FAILURE_NOTICE_MS,
  NOTICE_MS,
  RELOAD_DELAY_MS,
  actionNotice,
  bridgeFailureNotice,
  needsStateCheck,
  type ServiceNotice,
} from './notice';

export interface ServicesState {
  services: ServiceInfo[];
  loading: boolean;
  notice: ServiceNotice | null;
  /** The action running on a service of the active server, by service name. */
  runningAction(name: string): ServiceAction | undefined;
  reload(): void;
  act(action: ServiceAction, name: string): void;
}

const noServices = (): ServiceInfo[] => [];

export function useServices(serverId: string | null, connected: boolean): ServicesState {
  const list = usePageData(
    serverId,
    connected,
    ({ serverId: id }) => invoke<ServiceInfo[]>('get_services', { serverId: id }).then((services) => services ?? []),
    {
      initial: noServices,
    },
  );
  const actions = useAction<ServiceAction>(serverId, connected);
  const [notice, setNotice] = useState<ServiceNotice | null>(null);
  const later = useLater();

  // A notice belongs to the server and connection it was shown under.
  const scope = `${serverId}\u0000${connected}`;
  const [noticeScope, setNoticeScope] = useState(scope);
  if (noticeScope !== scope) {
    setNoticeScope(scope);
    setNotice(null);
  }

  const show = useCallback(
    (next: ServiceNotice, duration: number) => {
      setNotice(next);
      // Only this notice goes: a newer one keeps its own time.
      later(duration, () => setNotice((shownNotice) => (shownNotice === next ? null : shownNotice)));
    },
    [later],
  );

  const { refresh } = list;
  const { start } = actions;
  const act = useCallback(
    (action: ServiceAction, name: string) => {
      const started = start(name, action, async ({ serverId: id, current }) => {
        try {
          const output = await run(id, serviceActionCommand(action, name), true);
          const stateOutput = needsStateCheck(action, output) ? await run(id, serviceStateCommand(name), true) : '';
          if (!current()) return;
          show(actionNotice(action, name, output, stateOutput), NOTICE_MS);
          later(RELOAD_DELAY_MS, refresh);
        } catch (error) {
          if (current()) show(bridgeFailureNotice(action, name, errorText(error)), BRIDGE_FAILURE_NOTICE_MS);
        }
      });
      if (started) setNotice(null);
    },
    [start, show, later, refresh],
  );

  return {
    services: list.data,
    loading: list.loading,
    notice,
    runningAction: actions.runningLabel,
    reload: refresh,
    act,
  };
}
