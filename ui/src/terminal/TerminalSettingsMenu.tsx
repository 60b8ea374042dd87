// "터미널 설정": font, size, what a snippet click does, and the colour scheme.
import { Minus, Plus } from 'lucide-react';
import { COLOR_SCHEMES, schemeFor } from './colorSchemes';
import { FONT_SIZE_MAX, FONT_SIZE_MIN, TERMINAL_FONTS, clampFontSize, fontFamilyFor, type TermPrefs } from './terminalPrefs';

interface Props {
  prefs: TermPrefs;
  runMode: boolean;
  onPrefs(prefs: TermPrefs): void;
  onRunMode(run: boolean): void;
}

const SWATCHES = ['red', 'green', 'yellow', 'blue', 'magenta', 'cyan'] as const;

export function TerminalSettingsMenu({ prefs, runMode, onPrefs, onRunMode }: Props) {
  const fonts: string[] = TERMINAL_FONTS.includes(prefs.font as (typeof TERMINAL_FONTS)[number])
    ? [...TERMINAL_FONTS]
    : [prefs.font, ...TERMINAL_FONTS];
  const setSize = (size: number) => onPrefs({ ...prefs, fontSize: clampFontSize(size) });
  const currentScheme = schemeFor(prefs.theme).id;

  return (
    <div className="term-menu term-settings" data-term-menu data-testid="terminal-settings-menu">
      <div className="term-settings-title">터미널 설정</div>

      <label className="term-settings-label" htmlFor="term-font">
        폰트
      </label>
      <select
        id="term-font"
        className="select term-settings-font"
        value={prefs.font}
        style={{ fontFamily: fontFamilyFor(prefs.font) }}
        onChange={(event) => onPrefs({ ...prefs, font: event.target.value })}
      >
        {fonts.map((font) => (
          <option key={font} value={font} style={{ fontFamily: fontFamilyFor(font) }}>
            {font}
          </option>
        ))}
      </select>

      <div className="term-settings-label">크기 ({prefs.fontSize}px)</div>
      <div className="term-settings-size">
        <button
          type="button"
          className="btn btn-sm btn-icon"
          disabled={prefs.fontSize <= FONT_SIZE_MIN}
          onClick={() => setSize(prefs.fontSize - 1)}
        >
          <Minus size={12} />
        </button>
        <input
          type="range"
          min={FONT_SIZE_MIN}
          max={FONT_SIZE_MAX}
          step={1}
          value={prefs.fontSize}
          onChange={(event) => setSize(Number(event.target.value))}
        />
        <button
          type="button"
          className="btn btn-sm btn-icon"
          disabled={prefs.fontSize >= FONT_SIZE_MAX}
          onClick={() => setSize(prefs.fontSize + 1)}
        >
          <Plus size={12} />
        </button>
      </div>

      <div className="term-settings-label">스니펫 클릭 동작</div>
      <div className="term-settings-mode">
        <button type="button" className={`btn btn-sm${runMode ? '' : ' active'}`} onClick={() => onRunMode(false)}>
          📋 붙여넣기
        </button>
        <button type="button" className={`btn btn-sm${runMode ? ' active' : ''}`} onClick={() => onRunMode(true)}>
          ▶ 바로 실행
        </button>
      </div>

      <div className="term-settings-label">테마</div>
      <div className="term-settings-themes">
        {COLOR_SCHEMES.map((scheme) => (
          <button
            key={scheme.id}
            type="button"
            className={`term-theme${scheme.id === currentScheme ? ' current' : ''}`}
            style={{ background: scheme.background, color: scheme.foreground }}
            data-scheme={scheme.id}
            onClick={() => onPrefs({ ...prefs, theme: scheme.id })}
          >
            <span className="term-theme-name">{scheme.name}</span>
            <span className="term-theme-swatches">
              {SWATCHES.map((color) => (
                <span key={color} className="term-theme-swatch" style={{ background: scheme[color] }} />
              ))}
            </span>
          </button>
        ))}
      </div>
    </div>
  );
}
