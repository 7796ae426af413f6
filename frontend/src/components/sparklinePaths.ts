import { firstItem, lastItem } from '../lib/listItems';

// The line and area paths of a small trend line; null below two values.
export function sparklinePaths(data: number[], width: number, height: number): { line: string; area: string } | null {
  if (data.length < 2) return null;
  const min = Math.min(...data);
  const range = Math.max(...data) - min || 1;
  const points = data.map((value, index) => {
    const x = 2 + (index / (data.length - 1)) * (width - 4);
    const y = 2 + (1 - (value - min) / range) * (height - 4);
    return [x.toFixed(1), y.toFixed(1)] as const;
  });
  const line = points.map(([x, y], index) => `${index === 0 ? 'M' : 'L'}${x},${y}`).join(' ');
  const [first] = firstItem(points);
  const [last] = lastItem(points);
  return { line, area: `${line} L${last},${height} L${first},${height} Z` };
}
