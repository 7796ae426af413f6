// Classes of a gain (true) or a loss: the "up" and "down" tokens, which the Chinese languages swap
// (gains red) through the root's "pnl-red-up" class.

export interface PnlClasses {
  text: string;
  textBold: string;
  textMuted: string;
  bgSoft: string;
  bgLight: string;
}

const UP: PnlClasses = {
  text: 'text-up',
  textBold: 'text-up font-semibold',
  textMuted: 'text-up/70',
  bgSoft: 'bg-up-bg/15 text-up',
  bgLight: 'bg-up-bg/10',
};

const DOWN: PnlClasses = {
  text: 'text-down',
  textBold: 'text-down font-semibold',
  textMuted: 'text-down/70',
  bgSoft: 'bg-down-bg/15 text-down',
  bgLight: 'bg-down-bg/10',
};

export function pnlColors(): (isGain: boolean) => PnlClasses {
  return (isGain) => (isGain ? UP : DOWN);
}
