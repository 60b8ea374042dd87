// The schedules offered in simple mode, in display order.

export interface Preset {
  key: string;
  label: string;
  expression: string;
}

export const PRESETS: readonly Preset[] = [
  { key: 'every-min', label: '매 분', expression: '* * * * *' },
  { key: 'every-5min', label: '매 5분', expression: '*/5 * * * *' },
  { key: 'every-hour', label: '매 시간', expression: '0 * * * *' },
  { key: 'daily-3am', label: '매일 03:00', expression: '0 3 * * *' },
  { key: 'daily-midnight', label: '매일 00:00', expression: '0 0 * * *' },
  { key: 'weekly-sun', label: '매주 일요일 02:00', expression: '0 2 * * 0' },
  { key: 'monthly-1st', label: '매월 1일 00:00', expression: '0 0 1 * *' },
];

export const DEFAULT_PRESET = 'daily-3am';
export const DEFAULT_EXPRESSION = '0 3 * * *';

/** The preset's expression; an unknown key falls back to 03:00 daily. */
export function presetExpression(key: string): string {
  return PRESETS.find((preset) => preset.key === key)?.expression ?? DEFAULT_EXPRESSION;
}
