// The calculator's labelled number fields and the tooltip badge beside a label.
import { Tooltip } from 'radix-ui';
import { type ReactNode, useState } from 'react';

import { fieldClass } from '../../components/assets/ModalDialog';

export function InfoBadge({ text }: { text: string }) {
  return (
    <Tooltip.Root delayDuration={100}>
      <Tooltip.Trigger asChild>
        <button
          type="button"
          aria-label={text}
          className="bg-muted text-muted-foreground inline-flex size-4 items-center justify-center rounded-full text-[10px] font-semibold"
        >
          i
        </button>
      </Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side="top"
          sideOffset={6}
          className="glass-panel text-footnote z-60 max-w-[240px] rounded-lg px-2.5 py-1.5"
        >
          {text}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}

export function FieldLabel({ htmlFor, label, tooltip }: { htmlFor?: string; label: ReactNode; tooltip?: string }) {
  return (
    <div className="flex items-center gap-1.5">
      <label htmlFor={htmlFor} className="text-sm font-medium">
        {label}
      </label>
      {tooltip && <InfoBadge text={tooltip} />}
    </div>
  );
}

const shownText = (value: number) => (value === 0 || Number.isNaN(value) ? '' : String(value));

// Shows nothing for 0 or not-a-number; an empty or unreadable entry counts as 0. The typed text
// stays while the field has the focus, so "0.5" can be typed through its "0".
export function NumberInput({
  id,
  value,
  onChange,
  unit,
  label,
}: {
  id?: string;
  value: number;
  onChange: (value: number) => void;
  unit?: string;
  label?: string;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <div className="relative">
      <input
        id={id}
        type="number"
        step="any"
        aria-label={label}
        value={typed ?? shownText(value)}
        onChange={(event) => {
          setTyped(event.target.value);
          const parsed = Number.parseFloat(event.target.value);
          onChange(Number.isNaN(parsed) ? 0 : parsed);
        }}
        onBlur={() => setTyped(null)}
        className={`${fieldClass} ${unit ? 'pr-8' : ''}`}
      />
      {unit && <span className="text-muted-foreground absolute top-1/2 right-3 -translate-y-1/2 text-xs">{unit}</span>}
    </div>
  );
}

export function LabelledNumber(props: {
  id: string;
  label: string;
  tooltip?: string;
  unit?: string;
  value: number;
  onChange: (value: number) => void;
  className?: string;
}) {
  return (
    <div className={`flex flex-col gap-1.5 ${props.className ?? ''}`}>
      <FieldLabel htmlFor={props.id} label={props.label} tooltip={props.tooltip} />
      <NumberInput id={props.id} value={props.value} onChange={props.onChange} unit={props.unit} />
    </div>
  );
}
