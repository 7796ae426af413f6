// A miniature window in the light or dark look, or both halves side by side for "system".
import type { Theme } from '../../stores/appSessionStore';

const LOOKS = {
  light: { background: '#f2f2f7', line: 'rgb(0 0 0 / 0.2)', block: '#ffffff', accent: 'rgb(10 132 255 / 0.3)' },
  dark: { background: '#1c1c1e', line: 'rgb(255 255 255 / 0.3)', block: '#2c2c2e', accent: 'rgb(10 132 255 / 0.6)' },
};

function Miniature({ look, className }: { look: keyof typeof LOOKS; className?: string }) {
  const colours = LOOKS[look];
  return (
    <div className={`flex h-full flex-col gap-1.5 p-2 ${className ?? ''}`} style={{ background: colours.background }}>
      <div className="h-1.5 w-2/3 rounded-full" style={{ background: colours.line }} />
      <div className="h-2 rounded" style={{ background: colours.block }} />
      <div className="flex flex-1 gap-1.5">
        <div className="flex-1 rounded" style={{ background: colours.block }} />
        <div className="flex-1 rounded" style={{ background: colours.accent }} />
      </div>
    </div>
  );
}

export function ThemePreview({ variant }: { variant: Theme }) {
  return (
    <div aria-hidden className="border-separator flex h-16 w-full overflow-hidden rounded-lg border">
      {variant === 'system' ? (
        <>
          <Miniature look="light" className="w-1/2" />
          <Miniature look="dark" className="w-1/2" />
        </>
      ) : (
        <Miniature look={variant} className="w-full" />
      )}
    </div>
  );
}
