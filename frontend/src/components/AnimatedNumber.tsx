// A number that counts to each new value along a spring; under privacy mode money shows "****";
// with reduced motion it jumps straight to the value.
import { useMotionValueEvent, useSpring } from 'motion/react';
import { useEffect, useState } from 'react';

import { useMediaQuery } from '../hooks/useMediaQuery';
import { formatDisplayNumber, type NumberFormat } from '../lib/formatDisplayNumber';
import { mergeClasses } from '../lib/mergeClasses';
import { privacyStore } from '../stores/privacyStore';

export interface AnimatedNumberProps {
  value: number;
  format?: NumberFormat;
  currencySymbol?: string;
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
  decimals = 2,
  prefix = '',
  suffix = '',
  locale,
  className,
}: AnimatedNumberProps) {
  const privacyMode = privacyStore((state) => state.privacyMode);
  const reducedMotion = useMediaQuery('(prefers-reduced-motion)');
  const spring = useSpring(value, SPRING);
  const [shown, setShown] = useState(value);

  useEffect(() => {
    if (reducedMotion) spring.jump(value);
    else spring.set(value);
  }, [spring, value, reducedMotion]);
  useMotionValueEvent(spring, 'change', setShown);

  const options = { format, decimals, currencySymbol, prefix, suffix, locale };
  let text: string;
  if (privacyMode && (format === 'currency' || format === 'compact')) text = `${prefix}${currencySymbol}****${suffix}`;
  else text = formatDisplayNumber(reducedMotion ? value : shown, options);

  return <span className={mergeClasses('font-mono tabular-nums', className)}>{text}</span>;
}
