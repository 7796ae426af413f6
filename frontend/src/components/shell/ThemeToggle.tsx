// Switches between the light and the dark look (never to "system": only the settings page does).
import { Moon, Sun } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { useDarkLook } from '../../hooks/useDarkLook';
import { appSessionStore } from '../../stores/appSessionStore';
import { HintTooltip } from './HintTooltip';

export function ThemeToggle({ collapsed }: { collapsed: boolean }) {
  const { t } = useTranslation();
  const dark = useDarkLook();
  const label = t(dark ? 'shell.topbar.lightMode' : 'shell.topbar.darkMode');
  const Icon = dark ? Sun : Moon;
  return (
    <HintTooltip label={label} side={collapsed ? 'right' : 'top'} delay={300} offset={8}>
      <button
        type="button"
        data-testid="theme-toggle"
        aria-label={label}
        onClick={() => appSessionStore.getState().setTheme(dark ? 'light' : 'dark')}
        className="hover:bg-fill-secondary text-foreground-secondary flex size-9 items-center justify-center rounded-full"
      >
        <Icon className="size-[18px]" aria-hidden />
      </button>
    </HintTooltip>
  );
}
