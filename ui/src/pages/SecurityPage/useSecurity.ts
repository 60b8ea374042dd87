// The Security page's data (one root run, sections) and its changes: allow a
// port, delete a rule, turn the firewall on or off, unban an address. Changes
// that could shut the SSH port read the firewall afresh first.
import { useCallback } from 'react';
import { runResult, useAction, usePageData, type ActionContext } from '../../shell/pageContract';
import { lastLines } from '../../lib/pure/markers';
import { checkIpv4, checkPort } from '../../lib/pure/validate';
import {
  CHECKUP_COMMAND,
  DISABLE_COMMAND,
  ENABLE_COMMAND,
  FIREWALL_COMMAND,
  FIREWALL_FACTS_COMMAND,
  RULES_CHANGED,
  allowCommand,
  deleteRuleCommand,
  sshRulesCommand,
  unbanCommand,
  type Protocol,
} from './commands';
import { EMPTY_SECURITY, parseUfw, readFirewallFacts, readLoad, type FirewallFacts, type FirewallRule, type SecurityData } from './parse';
import { deleteRefusal, missingSshPorts, ruleLine } from './sshGuard';

export type SecurityAction = 'allow' | 'delete' | 'enable' | 'disable' | 'unban';

/** A root read that must print `mark`: a run refused before it (sudo's password, say) fails in its own words. */
async function readRoot(serverId: string, command: string, mark: string): Promise<string> {
  const result = await runResult(serverId, command, true);
  const output = result?.stdout ?? '';
  if (output.includes(mark)) return output;
  throw new Error(lastLines(`${output}\n${result?.stderr ?? ''}`, 3) || '보안 정보를 읽지 못했습니다');
}

export function useSecurity(serverId: string | null, connected: boolean, recordPort: number | undefined) {
  const data = usePageData<SecurityData>(
    serverId,
    connected,
    async ({ serverId: id, update }) => {
      // The firewall first: after a change to it, the tab shows the new state without waiting for the rest.
      const firewall = await readRoot(id, FIREWALL_COMMAND, '---UFW---');
      update((previous) => ({ ...previous, ufw: parseUfw(firewall.replace(/^[\s\S]*---UFW---\s*/, '')) }));
      return readLoad(`${firewall}\n${await readRoot(id, CHECKUP_COMMAND, '---END---')}`);
    },
    { initial: () => EMPTY_SECURITY },
  );
  const actions = useAction<SecurityAction>(serverId, connected, { reload: data.reload });
  const { start, report } = actions;

  /** Reads the firewall afresh (a failed read ends the action with its words). */
  const freshFacts = useCallback(
    async ({ serverId: id }: ActionContext<SecurityAction>): Promise<FirewallFacts> =>
      readFirewallFacts(await readRoot(id, FIREWALL_FACTS_COMMAND, '---END---'), recordPort),
    [recordPort],
  );

  /** Validates and allows a port; `added` runs once the rule is in (until then the field keeps the port). */
  const allow = useCallback(
    (portText: string, protocol: Protocol, added: () => void) => {
      const text = portText.trim();
      if (text === '') return;
      if (checkPort(text) !== null) return report('error', '포트: 1-65535');
      const port = Number(text);
      start('allow', 'allow', async (context) => {
        const outcome = await context.change(allowCommand(port, protocol), { what: '규칙 추가', success: `포트 ${port}/${protocol} 허용` });
        if (outcome.ok && context.current()) added();
      });
    },
    [start, report],
  );

  const deleteRule = useCallback(
    (rule: FirewallRule) => {
      const what = '규칙 삭제';
      start(
        `rule:${rule.number}`,
        'delete',
        async (context) => {
          const facts = await freshFacts(context);
          if (!context.current()) return;
          if (ruleLine(facts.statusText, rule.number) !== rule.line) {
            context.report('error', `${what} 실패: ${RULES_CHANGED}`);
            context.reload();
            return;
          }
          const refusal = deleteRefusal(facts.statusText, rule.number, facts.sshPorts, facts.active);
          if (refusal) return context.report('error', `${what} 실패: ${refusal}`);
          if (!(await context.confirm(`방화벽 규칙 #${rule.number} (${rule.to} ${rule.action} IN ${rule.from})을 삭제할까요?`))) return;
          await context.change(deleteRuleCommand(rule.number, rule.line), { what, success: '규칙 삭제 완료' });
        },
        { what },
      );
    },
    [start, freshFacts],
  );

  const enable = useCallback(() => {
    const what = '방화벽 설정';
    start(
      'firewall',
      'enable',
      async (context) => {
        const facts = await freshFacts(context);
        if (!context.current()) return;
        const missing = missingSshPorts(facts.addedText, facts.sshPorts);
        if (missing.length) {
          const rules = missing.map((port) => `${port}/tcp`).join(', ');
          if (!(await context.confirm(`SSH 포트 ${rules} 허용 규칙을 추가하고 활성화할까요?`))) {
            context.report('error', `${what} 실패: SSH 포트 ${rules} 허용 규칙이 없어 활성화하지 않았습니다`);
            return;
          }
          if (!(await context.change(sshRulesCommand(missing), { what, reload: false })).ok) return;
          // Enabled only once the rules, read back, let SSH in first.
          const after = await freshFacts(context);
          const still = missingSshPorts(after.addedText, after.sshPorts);
          if (still.length) {
            const shut = still.map((port) => `${port}/tcp`).join(', ');
            context.report('error', `${what} 실패: SSH 포트 ${shut}를 먼저 허용하지 못해 활성화하지 않았습니다`);
            context.reload();
            return;
          }
        }
        await context.change(ENABLE_COMMAND, { what, success: '방화벽 활성화' });
      },
      { what },
    );
  }, [start, freshFacts]);

  const disable = useCallback(() => {
    start('firewall', 'disable', async (context) => {
      if (!(await context.confirm('방화벽(UFW)을 비활성화할까요? 모든 포트가 외부에 노출됩니다.'))) return;
      await context.change(DISABLE_COMMAND, { what: '방화벽 설정', success: '방화벽 비활성화' });
    });
  }, [start]);

  const unban = useCallback(
    (ip: string) => {
      if (checkIpv4(ip) !== null) return;
      start(`unban:${ip}`, 'unban', async (context) => {
        await context.change(unbanCommand(ip), { what: '차단 해제', success: `${ip} 차단 해제` });
      });
    },
    [start],
  );

  return { ...data, busy: actions.busy, runningLabel: actions.runningLabel, allow, deleteRule, enable, disable, unban };
}
