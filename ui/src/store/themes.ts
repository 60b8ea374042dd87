// The application themes in the order the Settings page offers them. Their
// colours live in styles/themes.css under :root[data-theme="<id>"].

export interface ThemeInfo {
  id: string;
  label: string;
  /** Korean, whatever the display language. */
  description: string;
  /** A lucide icon name (kebab-case): drawn alike on every platform, unlike emoji. */
  icon: string;
  /** Dark text on light backgrounds. */
  light: boolean;
  /** Its --bg-base and --accent, for a preview drawn outside the theme. */
  base: string;
  accent: string;
}

export const THEMES: readonly ThemeInfo[] = [
  { id: 'dark', label: 'Dark', description: '기본 다크', icon: 'moon', light: false, base: '#0b0d13', accent: '#6366f1' },
  { id: 'light', label: 'Light', description: '소프트 라이트', icon: 'sun', light: true, base: '#eef1f5', accent: '#6366f1' },
  { id: 'midnight', label: 'Midnight', description: '딥 네이비', icon: 'moon-star', light: false, base: '#0a0e1a', accent: '#7c8cf8' },
  { id: 'forest', label: 'Forest', description: '자연 그린', icon: 'trees', light: false, base: '#0a100e', accent: '#34d399' },
  { id: 'sunset', label: 'Sunset', description: '웜 오렌지', icon: 'sunset', light: false, base: '#120d0a', accent: '#f59e0b' },
  { id: 'ocean', label: 'Ocean', description: '시원한 블루', icon: 'waves', light: false, base: '#091520', accent: '#38bdf8' },
  { id: 'rose', label: 'Rosé', description: '우아한 핑크', icon: 'flower-2', light: false, base: '#150a10', accent: '#f472b6' },
  { id: 'nordic', label: 'Nordic', description: '차분한 그레이', icon: 'mountain', light: false, base: '#1a1e24', accent: '#88c0d0' },
  { id: 'copper', label: 'Copper', description: '따뜻한 구리', icon: 'flame', light: false, base: '#151010', accent: '#d97706' },
  { id: 'arctic', label: 'Arctic', description: '청량한 라이트', icon: 'snowflake', light: true, base: '#e8eef4', accent: '#0ea5e9' },
  { id: 'neon', label: 'Neon', description: '비비드 퍼플', icon: 'zap', light: false, base: '#0a0a12', accent: '#a855f7' },
  { id: 'mocha', label: 'Mocha', description: '카푸치노 톤', icon: 'coffee', light: false, base: '#1e1e2e', accent: '#cba6f7' },
];
