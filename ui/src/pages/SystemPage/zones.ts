// The time zones the page offers. The four US labels are legacy names that
// newer tzdata releases move out of the base package, so the page sends the
// canonical zone each stands for.
export interface ZoneChoice {
  label: string;
  zone: string;
}

const CANONICAL: Readonly<Record<string, string>> = {
  'US/Eastern': 'America/New_York',
  'US/Central': 'America/Chicago',
  'US/Mountain': 'America/Denver',
  'US/Pacific': 'America/Los_Angeles',
};

export const ZONES: readonly ZoneChoice[] = [
  'Asia/Seoul',
  'Asia/Tokyo',
  'Asia/Shanghai',
  'Asia/Singapore',
  'UTC',
  'US/Eastern',
  'US/Central',
  'US/Mountain',
  'US/Pacific',
  'Europe/London',
  'Europe/Berlin',
  'Europe/Paris',
  'Europe/Moscow',
  'Australia/Sydney',
].map((label) => ({ label, zone: CANONICAL[label] ?? label }));

/** The zone the server reports, as the select's value: a legacy name maps to its canonical zone. */
export function canonicalZone(zone: string): string {
  return CANONICAL[zone] ?? zone;
}

export function isOfferedZone(zone: string): boolean {
  return ZONES.some((choice) => choice.zone === zone);
}
