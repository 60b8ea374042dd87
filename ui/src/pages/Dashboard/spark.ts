// The path data of a spark line: one path per run of values between gaps,
// scaled from 0 to the highest value (at least 1).

export function sparkPaths(values: (number | null)[], width: number, height: number): string[] {
  if (values.length < 2) return [];
  const highest = Math.max(1, ...values.map((value) => value ?? 0));
  const x = (index: number) => ((index / (values.length - 1)) * width).toFixed(1);
  const y = (value: number) => (height - (value / highest) * (height - 1)).toFixed(1);
  const paths: string[] = [];
  let current = '';
  values.forEach((value, index) => {
    if (value === null) {
      if (current) paths.push(current);
      current = '';
      return;
    }
    current += `${current ? ' L' : 'M'}${x(index)} ${y(value)}`;
  });
  if (current) paths.push(current);
  // A lone point between gaps is drawn as a short dash.
  return paths.map((path) => (path.includes('L') ? path : `${path} l0.8 0`));
}
