// The fill under a trend line: `color` at the top, fading downwards. `top` and `bottom` are the
// offset and opacity of the two ends. Rendered as <defs>, so it also stands inside a chart's surface.
interface FadeGradientProps {
  id: string;
  color: string;
  top: [offset: string, opacity: number];
  bottom: [offset: string, opacity: number];
}

export function FadeGradient({ id, color, top, bottom }: FadeGradientProps) {
  return (
    <defs>
      <linearGradient id={id} x1="0" y1="0" x2="0" y2="1">
        <stop offset={top[0]} stopColor={color} stopOpacity={top[1]} />
        <stop offset={bottom[0]} stopColor={color} stopOpacity={bottom[1]} />
      </linearGradient>
    </defs>
  );
}
