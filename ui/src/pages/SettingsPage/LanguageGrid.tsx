// The ten display languages; only the sidebar and this page change with them.
import { useStore } from '../../shell/pageContract';
import { LANGUAGES } from './texts';

export function LanguageGrid() {
  const current = useStore((state) => state.settings.language);
  const updateSettings = useStore((state) => state.updateSettings);
  return (
    <div className="set-lang-grid">
      {LANGUAGES.map((language) => (
        <button
          key={language.code}
          type="button"
          className={language.code === current ? 'set-lang active' : 'set-lang'}
          aria-pressed={language.code === current}
          data-testid={`language-${language.code}`}
          onClick={() => updateSettings({ language: language.code })}
        >
          <span className="set-lang-flag" aria-hidden="true">
            {language.flag}
          </span>
          <span className="set-lang-label">{language.label}</span>
        </button>
      ))}
    </div>
  );
}
