// The Alerts page's data: the history's state, the alerts (open ones first)
// and the rules, reloaded on every alert the core raises or clears.
import { useCallback, useEffect, useState } from 'react';
import { alertsChanged, invoke, listen } from '../../shell/pageContract';
import type { AlertRecord, AlertRule } from '../../lib/pure/history';

export interface HistoryStatus {
  available: boolean;
  path: string;
  error: string;
  setAside: string | null;
}

export interface AlertsData {
  status: HistoryStatus | null;
  alerts: AlertRecord[];
  rules: AlertRule[];
  error: string | null;
  reload(): void;
  acknowledge(alertId: number): Promise<void>;
  mute(ruleId: number, seconds: number): Promise<void>;
  saveRule(rule: Omit<AlertRule, 'id' | 'mutedUntil'> & { id?: number }): Promise<void>;
  deleteRule(ruleId: number): Promise<void>;
}

export function useAlerts(): AlertsData {
  const [status, setStatus] = useState<HistoryStatus | null>(null);
  const [alerts, setAlerts] = useState<AlertRecord[]>([]);
  const [rules, setRules] = useState<AlertRule[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [generation, setGeneration] = useState(0);
  const reload = useCallback(() => setGeneration((value) => value + 1), []);

  useEffect(() => {
    let current = true;
    void (async () => {
      try {
        const state = await invoke<HistoryStatus>('history_status', {});
        if (!current) return;
        setStatus(state);
        if (!state.available) return;
        const [list, ruleList] = await Promise.all([
          invoke<AlertRecord[]>('alerts_list', { limit: 200 }),
          invoke<AlertRule[]>('alert_rules_list', {}),
        ]);
        if (!current) return;
        setAlerts(list);
        setRules(ruleList);
        setError(null);
      } catch (failure) {
        if (current) setError(String(failure));
      }
    })();
    return () => {
      current = false;
    };
  }, [generation]);

  useEffect(() => listen('history-alert', reload), [reload]);

  const change = useCallback(
    async (work: () => Promise<unknown>) => {
      try {
        await work();
        setError(null);
      } catch (failure) {
        setError(String(failure));
      }
      alertsChanged();
      reload();
    },
    [reload],
  );

  return {
    status,
    alerts,
    rules,
    error,
    reload,
    acknowledge: (alertId) => change(() => invoke('alert_acknowledge', { alertId })),
    mute: (ruleId, seconds) =>
      change(() => invoke('alert_rule_mute', { ruleId, until: seconds === 0 ? 0 : Math.floor(Date.now() / 1000) + seconds })),
    saveRule: (rule) => change(() => invoke('alert_rule_save', { rule })),
    deleteRule: (ruleId) => change(() => invoke('alert_rule_delete', { ruleId })),
  };
}
