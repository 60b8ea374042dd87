// The Services page's data and actions: the list through the page data hook,
// start/stop/restart through the kit's change step (one running action per
// service, each pinned to the server it started on), told in the page's banner.
import { useCallback, useState } from 'react';
import { invoke, run, useAction, useLater, usePageData, type NoticeKind } from '../../shell/pageContract';
import { serviceActionCommand, serviceStateCommand, type ServiceAction } from './commands';
import type { ServiceInfo } from '../../lib/pure/records';
import { FAILURE_NOTICE_MS, NOTICE_MS, RELOAD_DELAY_MS, serviceNotice, startNotice, type ServiceNotice } from './notice';

export interface ServicesState {
  services: ServiceInfo[];
  loading: boolean;
  /** The first list of this server has been read (before that, no list is "no services"). */
  loaded: boolean;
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
  const [notice, setNotice] = useState<ServiceNotice | null>(null);
  const later = useLater();

  const show = useCallback(
    (kind: NoticeKind, text: string) => {
      const next = serviceNotice(kind, text);
      setNotice(next);
      // Only this notice goes: a newer one keeps its own time.
      later(kind === 'error' ? FAILURE_NOTICE_MS : NOTICE_MS, () =>
        setNotice((shownNotice) => (shownNotice === next ? null : shownNotice)),
      );
    },
    [later],
  );
  const actions = useAction<ServiceAction>(serverId, connected, { report: show, reload: list.reload });

  const { start } = actions;
  const act = useCallback(
    (action: ServiceAction, name: string) => {
      const what = `${name} ${action}`;
      const started = start(
        name,
        action,
        async (context) => {
          const done = action === 'start' ? undefined : `${what} 완료`;
          const outcome = await context.change(serviceActionCommand(action, name), { what, success: done, reload: false });
          // A failed start shows in the list too (the unit is "오류" now).
          if (outcome.ok && action === 'start') {
            const told = startNotice(name, await run(context.serverId, serviceStateCommand(name), true));
            context.report(told.kind, told.text);
          }
          later(RELOAD_DELAY_MS, context.reload);
        },
        { what },
      );
      if (started) setNotice(null);
    },
    [start, later],
  );

  return {
    services: list.data,
    loading: list.loading,
    loaded: list.loaded,
    notice,
    runningAction: actions.runningLabel,
    reload: list.refresh,
    act,
  };
}
