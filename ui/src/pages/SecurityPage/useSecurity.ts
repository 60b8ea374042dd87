// The Security page's data (one root run, sections) and its changes: allow a
// port, delete a rule, turn the firewall on or off, unban an address. Changes
// that could shut the SSH port read the firewall afresh first.
import { useCallback } from 'react';
import { confirm, errorText, run, runMarked, useAction, usePageData } from '../../shell/pageContract';
import { sections } from '../../lib/pure/parse';
import { checkIpv4, checkPort } from '../../lib/pure/validate';
import type { Notices } from '../../components/useNotices';
import { checkItems, type CheckItem } from './checks';
import {
  DISABLE_COMMAND,
  FIREWALL_FACTS_COMMAND,
  LOAD_COMMAND,
  RULES_CHANGED,
  allowCommand,
  deleteRuleCommand,
  enableCommand,
  unbanCommand,
  type Protocol,
} from './commands';
import {
  parseBanned,
  parseFailedLogins,
  parsePorts,
  parseSshSettings,
  parseUfw,
  sshdPorts,
  type FirewallRule,
  type ListeningPort,
  type SshSettings,
  type UfwState,
} from './parse';
import { deleteRefusal, missingSshPorts, ruleLine, sshPortsOf } from './sshGuard';

export interface SecurityData {
  loaded: boolean;
  ufw: UfwState;
  banned: string[];
  /** Null until sshd's settings were read. */
  ssh: SshSettings | null;
  ports: ListeningPort[];
  items: CheckItem[];
}

const EMPTY: SecurityData = {
  loaded: false,
  ufw: { installed: true, active: false, rules: [] },
  banned: [],
  ssh: null,
  ports: [],
  items: [],
};

/** Reads the load's output; exported for the tests. */
export function readLoad(output: string): SecurityData {
  const parts = sections(output, 'dashes');
  const ufw = parseUfw(parts.get('UFW') ?? '');
  const fail2banText = parts.get('F2B') ?? '';
  const banned = parseBanned(fail2banText);
  const sshText = parts.get('SSHD') ?? '';
  const ssh = parseSshSettings(sshText);
  const failed = parseFailedLogins(parts.get('FAILEDLOGIN') ?? '-');
  return {
    loaded: true,
    ufw,
    banned,
    ssh: sshText ? ssh : null,
    ports: parsePorts(parts.get('PORTS') ?? ''),
    items: checkItems({ firewallActive: ufw.active, ssh, fail2banText, banned, failed }),
  };
}

export interface FirewallFacts {
  statusText: string;
  active: boolean;
  addedText: string;
  sshPorts: number[];
}

export function readFirewallFacts(output: string, recordPort: number | undefined): FirewallFacts {
  const parts = sections(output, 'dashes');
  const statusText = parts.get('UFW') ?? '';
  return {
    statusText,
    active: parseUfw(statusText).active,
    addedText: parts.get('ADDED') ?? '',
    sshPorts: sshPortsOf(sshdPorts(parts.get('SSHD') ?? ''), recordPort),
  };
}

export type SecurityAction = 'allow' | 'delete' | 'enable' | 'disable' | 'unban';

export function useSecurity(serverId: string | null, connected: boolean, recordPort: number | undefined, notices: Notices) {
  const data = usePageData<SecurityData>(serverId, connected, async ({ serverId: id }) => readLoad(await run(id, LOAD_COMMAND, true)), {
    initial: () => EMPTY,
  });
  const actions = useAction<SecurityAction>(serverId, connected);
  const { push } = notices;
  const { refresh } = data;
  const { start } = actions;

  /** Runs a marked root command and reports it: the success text, or "{what} 실패: " and the command's words. */
  const change = useCallback(
    async (id: string, current: () => boolean, command: string, success: string, what: string) => {
      const outcome = await runMarked(id, command, { root: true });
      if (!current()) return;
      if (outcome.ok) {
        push('success', success);
        refresh();
      } else {
        push('error', `${what} 실패: ${outcome.error}`);
      }
    },
    [push, refresh],
  );

  /** Reads the firewall afresh; reports a failed read and answers null. */
  const freshFacts = useCallback(
    async (id: string, current: () => boolean, what: string): Promise<FirewallFacts | null> => {
      try {
        return readFirewallFacts(await run(id, FIREWALL_FACTS_COMMAND, true), recordPort);
      } catch (error) {
        if (current()) push('error', `${what} 실패: ${errorText(error)}`);
        return null;
      }
    },
    [push, recordPort],
  );

  /** Validates and allows a port; false when the input was refused (the field keeps it). */
  const allow = useCallback(
    (portText: string, protocol: Protocol): boolean => {
      const text = portText.trim();
      if (text === '') return false;
      if (checkPort(text) !== null) {
        push('error', '포트: 1-65535');
        return false;
      }
      const port = Number(text);
      return start('allow', 'allow', ({ serverId: id, current }) =>
        change(id, current, allowCommand(port, protocol), `포트 ${port}/${protocol} 허용`, '규칙 추가'),
      );
    },
    [start, change, push],
  );

  const deleteRule = useCallback(
    (rule: FirewallRule) => {
      start(`rule:${rule.number}`, 'delete', async ({ serverId: id, current }) => {
        const what = '규칙 삭제';
        const facts = await freshFacts(id, current, what);
        if (!facts || !current()) return;
        if (ruleLine(facts.statusText, rule.number) !== rule.line) {
          push('error', `${what} 실패: ${RULES_CHANGED}`);
          refresh();
          return;
        }
        const refusal = deleteRefusal(facts.statusText, rule.number, facts.sshPorts, facts.active);
        if (refusal) {
          push('error', `${what} 실패: ${refusal}`);
          return;
        }
        const ok = await confirm(`방화벽 규칙 #${rule.number} (${rule.to} ${rule.action} IN ${rule.from})을 삭제할까요?`);
        if (!ok || !current()) return;
        await change(id, current, deleteRuleCommand(rule.number, rule.line), '규칙 삭제 완료', what);
      });
    },
    [start, freshFacts, change, push, refresh],
  );

  const enable = useCallback(() => {
    start('firewall', 'enable', async ({ serverId: id, current }) => {
      const what = '방화벽 설정';
      const facts = await freshFacts(id, current, what);
      if (!facts || !current()) return;
      const missing = missingSshPorts(facts.addedText, facts.sshPorts);
      if (missing.length) {
        const rules = missing.map((port) => `${port}/tcp`).join(', ');
        const ok = await confirm(`SSH 포트 ${rules} 허용 규칙을 추가하고 활성화할까요?`);
        if (!current()) return;
        if (!ok) {
          push('error', `${what} 실패: SSH 포트 ${rules} 허용 규칙이 없어 활성화하지 않았습니다`);
          return;
        }
      }
      await change(id, current, enableCommand(missing), '방화벽 활성화', what);
    });
  }, [start, freshFacts, change, push]);

  const disable = useCallback(() => {
    start('firewall', 'disable', async ({ serverId: id, current }) => {
      const ok = await confirm('방화벽(UFW)을 비활성화할까요? 모든 포트가 외부에 노출됩니다.');
      if (!ok || !current()) return;
      await change(id, current, DISABLE_COMMAND, '방화벽 비활성화', '방화벽 설정');
    });
  }, [start, change]);

  const unban = useCallback(
    (ip: string) => {
      if (checkIpv4(ip) !== null) return;
      start(`unban:${ip}`, 'unban', ({ serverId: id, current }) => change(id, current, unbanCommand(ip), `${ip} 차단 해제`, '차단 해제'));
    },
    [start, change],
  );

  return { ...data, busy: actions.busy, runningLabel: actions.runningLabel, allow, deleteRule, enable, disable, unban };
}
