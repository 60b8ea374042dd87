// One button per application theme; a click restyles the whole UI at once.
import { useStore } from '../../shell/pageContract';
import {
  Coffee,
  Flame,
  Flower2,
  Moon,
  MoonStar,
  Mountain,
  Palette,
  Snowflake,
  Sun,
  Sunset,
  Trees,
  Waves,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { THEMES } from '../../store/themes';

const ICONS: Record<string, LucideIcon> = {
  moon: Moon,
  sun: Sun,
  'moon-star': MoonStar,
  trees: Trees,
  sunset: Sunset,
  waves: Waves,
  'flower-2': Flower2,
  mountain: Mountain,
  flame: Flame,
  snowflake: Snowflake,
  zap: Zap,
  coffee: Coffee,
};

export function ThemeGrid() {
  const current = useStore((state) => state.settings.theme);
  const setTheme = useStore((state) => state.setTheme);
  return (
    <div className="set-theme-grid">
      {THEMES.map((theme) => {
        const Icon = ICONS[theme.icon] ?? Palette;
        return (
          <button
            key={theme.id}
            type="button"
            className={theme.id === current ? 'set-theme active' : 'set-theme'}
            aria-pressed={theme.id === current}
            data-testid={`theme-${theme.id}`}
            onClick={() => setTheme(theme.id)}
          >
            {/* The theme's own two colours: the preview shows that theme, not the active one. */}
            <span className="set-theme-preview" style={{ background: theme.base, color: theme.accent }} aria-hidden="true">
              <Icon size={16} strokeWidth={2} />
            </span>
            <span className="set-theme-label">{theme.label}</span>
            <span className="set-theme-desc">{theme.description}</span>
          </button>
        );
      })}
    </div>
  );
}
