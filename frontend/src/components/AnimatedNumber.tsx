// A number that counts to each new value along a spring; under privacy mode money shows "****";
// with reduced motion, or beneath the page-load lock where nobody sees it, it jumps straight to the
// value. The counting writes the span's text itself, frame by frame, so a dashboard of counting
// figures does not re-render React on every frame.
import { useMotionValueEvent, useSpring } from 'motion/react';
import { useEffect, useRef } from 'react';

import { useMediaQuery } from '../hooks/useMediaQuery';
import { formatDisplayNumber, type NumberFormat } from '../lib/formatDisplayNumber';
import { mergeClasses } from '../lib/mergeClasses';
import { lockStore } from '../stores/lockStore';
import { privacyStore } from '../stores/privacyStore';

export interface AnimatedNumberProps {
  value: number;
  format?: NumberFormat;
  currencySymbol?: string;
  // The ISO code of a 'currency' figure, whose minor units it shows.
  currency?: string | null;
  decimals?: number;
  prefix?: string;
  suffix?: string;
  locale?: string;
  className?: string;
}

const SPRING = { stiffness: 120, damping: 22, mass: 0.6 };

export function AnimatedNumber({
  value,
  format = 'number',
  currencySymbol = '',
  currency,
  decimals,
  prefix = '',
  suffix = '',
  locale,
  className,
}: AnimatedNumberProps) {
  const privacyMode = privacyStore((state) => state.privacyMode);
  const reducedMotion = useMediaQuery('(prefers-reduced-motion)');
  const jumps = reducedMotion || !lockStore((state) => state.hasUnlocked);
  const spring = useSpring(value, SPRING);
  const span = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    if (jumps) spring.jump(value);
    else spring.set(value);
  }, [spring, value, jumps]);

  const options = { format, decimals, currency, currencySymbol, prefix, suffix, locale };
  const masked = privacyMode && (format === 'currency' || format === 'compact');
  const textOf = (shown: number) =>
    masked ? `${prefix}${currencySymbol}****${suffix}` : formatDisplayNumber(shown, options);
  // The span's only child is this text, which React also sets as the element's text content.
  useMotionValueEvent(spring, 'change', (shown) => {
    if (span.current) span.current.textContent = textOf(shown);
  });

  return (
    <span ref={span} className={mergeClasses('font-mono tabular-nums', className)}>
      {textOf(jumps ? value : spring.get())}
    </span>
  );
}
