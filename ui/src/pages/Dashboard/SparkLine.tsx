// A small line of a figure's last day; a gap (not connected) breaks the line.
import { sparkPaths } from './spark';

export function SparkLine({ values, color, testId }: { values: (number | null)[]; color: string; testId?: string }) {
  const paths = sparkPaths(values, 100, 24);
  if (paths.length === 0) return null;
  return (
    <svg className="dash-spark" viewBox="0 0 100 24" preserveAspectRatio="none" data-testid={testId} aria-hidden="true">
      {paths.map((d, index) => (
        <path key={index} d={d} fill="none" stroke={color} strokeWidth={1.2} vectorEffect="non-scaling-stroke" />
      ))}
    </svg>
  );
}
