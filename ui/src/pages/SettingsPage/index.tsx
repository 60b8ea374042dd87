// The Settings page: every control writes the store at once; the store's
// delayed save takes it to storage, so there is no Save button.
import { Cpu, Database, Info, Languages, Palette, Plug, Settings as Gear, SquareTerminal } from 'lucide-react';
import type { CSSProperties } from 'react';
import { invoke, parseLeadingInt, useStore } from '../../shell/pageContract';
import type { Settings } from '../../store/types';
import { AboutCard } from './AboutCard';
import { Switch } from '../../components/Switch';
import { Section, SettingRow } from './controls';
import { DataSection } from './DataSection';
import { LanguageGrid } from './LanguageGrid';
import { KOREAN_ONLY, text } from './texts';
import { ThemeGrid } from './ThemeGrid';
import './SettingsPage.css';

const TERMINAL_FONTS = ['JetBrains Mono', 'Cascadia Code', 'Fira Code', 'D2Coding', 'Consolas'];
const SHELLS = ['/bin/bash', '/bin/zsh', '/bin/sh'];
const MONITOR_INTERVALS = [3, 5, 10, 30];
const PROCESS_COUNTS = [10, 20, 30, 50];
const DOC_ROOT_DEFAULT = '/home/{user}';
const ICON = 14;

export default function SettingsPage() {
  const settings = useStore((state) => state.settings);
  const updateSettings = useStore((state) => state.updateSettings);
  const t = (id: string) => text(id, settings.language);
  const set = (changes: Partial<Settings>) => updateSettings(changes);

  function setCloseToTray(enabled: boolean): void {
    set({ closeToTray: enabled });
    // The shell sends it on every change as well; a failure here changes nothing.
    invoke('set_close_to_tray', { enabled }).catch(() => undefined);
  }

  // "3초" and "3秒" but "3 sec".
  const seconds = (n: number) => {
    const unit = t(`settings.sec${n}`);
    return /^[A-Za-z]/.test(unit) ? `${n} ${unit}` : `${n}${unit}`;
  };

  return (
    <div className="page set-page" data-testid="settings-page">
      <div className="set-column">
        <header className="set-header">
          <span className="set-header-icon" aria-hidden="true">
            <Gear size={18} />
          </span>
          <h1 className="page-title">{t('settings.title')}</h1>
        </header>

        <Section icon={<Palette size={ICON} />} title={t('settings.theme')} testId="settings-theme">
          <ThemeGrid />
        </Section>

        <Section icon={<Languages size={ICON} />} title={t('settings.language')} testId="settings-language">
          <div className="set-card-hint">{t('settings.langHint')}</div>
          <LanguageGrid />
        </Section>

        <Section icon={<SquareTerminal size={ICON} />} title={t('settings.terminal')}>
          <SettingRow label={t('settings.font')} hint={t('settings.fontHint')}>
            <select
              className="select set-select"
              value={settings.terminalFont}
              aria-label={t('settings.font')}
              style={{ fontFamily: `'${settings.terminalFont}', monospace` }}
              onChange={(event) => set({ terminalFont: event.target.value })}
            >
              {TERMINAL_FONTS.map((font) => (
                <option key={font} value={font} style={{ fontFamily: `'${font}', monospace` }}>
                  {font}
                </option>
              ))}
            </select>
          </SettingRow>
          <SettingRow label={t('settings.fontSize')} hint={`${t('settings.fontSizeHint')} (${settings.fontSize}px)`}>
            <div className="set-slider">
              <span className="set-slider-caption">10</span>
              <input
                type="range"
                min={10}
                max={20}
                step={1}
                value={settings.fontSize}
                style={{ '--fill': `${((settings.fontSize - 10) / 10) * 100}%` } as CSSProperties}
                aria-label={t('settings.fontSize')}
                onChange={(event) => set({ fontSize: Number(event.target.value) })}
              />
              <span className="set-slider-caption">20</span>
              <span className="set-slider-value mono">{settings.fontSize}px</span>
            </div>
          </SettingRow>
          <SettingRow label={t('settings.defaultShell')} hint={t('settings.defaultShellHint')}>
            <select
              className="select set-select mono"
              value={settings.defaultShell}
              aria-label={t('settings.defaultShell')}
              onChange={(event) => set({ defaultShell: event.target.value })}
            >
              {SHELLS.map((shell) => (
                <option key={shell} value={shell}>
                  {shell}
                </option>
              ))}
            </select>
          </SettingRow>
          <SettingRow label={KOREAN_ONLY.docRoot} hint={KOREAN_ONLY.docRootHint}>
            <input
              className="input set-text mono"
              value={settings.defaultDocRoot || DOC_ROOT_DEFAULT}
              placeholder={DOC_ROOT_DEFAULT}
              aria-label={KOREAN_ONLY.docRoot}
              onChange={(event) => set({ defaultDocRoot: event.target.value })}
            />
          </SettingRow>
        </Section>

        <Section icon={<Plug size={ICON} />} title={t('settings.connection')}>
          <SettingRow label={t('settings.autoReconnect')} hint={t('settings.autoReconnectHint')}>
            <Switch label={t('settings.autoReconnect')} on={settings.autoReconnect} onChange={(on) => set({ autoReconnect: on })} />
          </SettingRow>
          <SettingRow label={t('settings.monitorInterval')} hint={t('settings.monitorIntervalHint')}>
            <select
              className="select set-select set-select-narrow"
              value={settings.monitorInterval}
              aria-label={t('settings.monitorInterval')}
              onChange={(event) => set({ monitorInterval: Number(event.target.value) })}
            >
              {MONITOR_INTERVALS.map((interval) => (
                <option key={interval} value={interval}>
                  {seconds(interval)}
                </option>
              ))}
            </select>
          </SettingRow>
          <SettingRow label={t('settings.sshTimeout')} hint={t('settings.sshTimeoutHint')}>
            <input
              className="input set-number"
              type="number"
              min={5}
              max={120}
              value={settings.sshTimeout}
              aria-label={t('settings.sshTimeout')}
              onChange={(event) => set({ sshTimeout: parseLeadingInt(event.target.value) })}
            />
          </SettingRow>
          <SettingRow label={t('settings.notifyOnDisconnect')} hint={t('settings.notifyOnDisconnectHint')}>
            <Switch
              label={t('settings.notifyOnDisconnect')}
              on={settings.notifyOnDisconnect}
              onChange={(on) => set({ notifyOnDisconnect: on })}
            />
          </SettingRow>
          <SettingRow label={KOREAN_ONLY.closeToTray} hint={KOREAN_ONLY.closeToTrayHint}>
            <Switch label={KOREAN_ONLY.closeToTray} on={settings.closeToTray} onChange={setCloseToTray} />
          </SettingRow>
          <SettingRow label={KOREAN_ONLY.autoConnect} hint={KOREAN_ONLY.autoConnectHint}>
            <Switch label={KOREAN_ONLY.autoConnect} on={settings.autoConnect} onChange={(on) => set({ autoConnect: on })} />
          </SettingRow>
        </Section>

        <Section icon={<Cpu size={ICON} />} title={t('settings.process')}>
          <SettingRow label={t('settings.showProcessCount')} hint={t('settings.showProcessCountHint')}>
            <select
              className="select set-select set-select-narrow"
              value={settings.showProcessCount}
              aria-label={t('settings.showProcessCount')}
              onChange={(event) => set({ showProcessCount: Number(event.target.value) })}
            >
              {PROCESS_COUNTS.map((count) => (
                <option key={count} value={count}>
                  {count}
                </option>
              ))}
            </select>
          </SettingRow>
          <SettingRow label={t('settings.confirmBeforeKill')} hint={t('settings.confirmBeforeKillHint')}>
            <Switch
              label={t('settings.confirmBeforeKill')}
              on={settings.confirmBeforeKill}
              onChange={(on) => set({ confirmBeforeKill: on })}
            />
          </SettingRow>
        </Section>

        <Section icon={<Database size={ICON} />} title={t('settings.data')}>
          <DataSection t={t} />
        </Section>

        <Section icon={<Info size={ICON} />} title={t('settings.info')}>
          <AboutCard />
        </Section>
      </div>
    </div>
  );
}
