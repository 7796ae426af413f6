// The sidebar's content: brand, navigation, sandbox badge, net-worth card and the lock, theme and
// collapse buttons.
import { FlaskConical, Lock, PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import { motion } from 'motion/react';
import { useTransition } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';

import { mergeClasses } from '../../lib/mergeClasses';
import { appSessionStore } from '../../stores/appSessionStore';
import { lockStore } from '../../stores/lockStore';
import { useNetWorthSummary } from '../../stores/netWorth';
import { shellStore } from '../../stores/shellStore';
import { updateStore } from '../../stores/updateStore';
import { AppIcon } from '../AppIcon';
import { BrandWordmark } from '../BrandWordmark';
import { HintTooltip } from './HintTooltip';
import { isActivePath, navigationItems } from './navigation';
import { NetWorthCard } from './NetWorthCard';
import { ThemeToggle } from './ThemeToggle';
import { titleBarHandlers } from './windowActions';

interface SidebarPanelProps {
  collapsed: boolean;
  onNavigate?: () => void;
  mobileSheet?: boolean;
}

const ROUND_BUTTON =
  'hover:bg-fill-secondary text-foreground-secondary flex size-9 items-center justify-center rounded-full';

export function SidebarPanel({ collapsed, onNavigate, mobileSheet = false }: SidebarPanelProps) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const [, startTransition] = useTransition();
  const summary = useNetWorthSummary();
  const update = updateStore((state) => state.update);
  const isSandboxMode = appSessionStore((state) => state.isSandboxMode);

  // Stays put when the target is already active (an asset's page keeps "Assets" without leaving).
  const go = (path: string) => {
    if (!isActivePath(path, pathname)) startTransition(() => void navigate(path));
    onNavigate?.();
  };

  return (
    <div className="flex h-full flex-col">
      <div
        className={mergeClasses('flex h-11 shrink-0 items-center', collapsed ? 'justify-center' : 'pl-6')}
        {...titleBarHandlers}
      >
        <div className="flex items-center gap-2" onMouseDown={(event) => event.stopPropagation()}>
          <AppIcon decorative={!collapsed} className="size-[30px]" />
          {!collapsed && <BrandWordmark variant="sidebar" />}
        </div>
      </div>

      <nav data-testid="sidebar-nav" className="min-h-0 flex-1 overflow-y-auto px-3 py-2">
        <ul className="flex flex-col gap-1">
          {navigationItems.map((item) => {
            const active = isActivePath(item.path, pathname);
            const label = t(item.labelKey);
            const Icon = item.icon;
            return (
              <li key={item.id}>
                <HintTooltip label={label} side="right" delay={200} offset={10} disabled={!collapsed}>
                  <button
                    type="button"
                    aria-label={collapsed ? label : undefined}
                    aria-current={active ? 'page' : undefined}
                    data-nav-href={item.path}
                    onClick={() => go(item.path)}
                    className={mergeClasses(
                      'text-subhead relative flex h-9 w-full items-center gap-3 rounded-lg',
                      collapsed ? 'justify-center' : 'px-3',
                      active ? 'text-primary font-semibold' : 'text-foreground-secondary hover:text-foreground',
                    )}
                  >
                    {active && (
                      // The sheet closes as it navigates: a pill gliding into a closing sheet would hold
                      // its exit, so only the rail's pill glides.
                      <motion.span
                        layoutId={mobileSheet ? undefined : 'sidebar-active-pill'}
                        className="bg-primary/12 absolute inset-0 rounded-lg"
                        transition={{ type: 'spring', stiffness: 500, damping: 32 }}
                      />
                    )}
                    <span className="relative">
                      <Icon className="size-[18px]" strokeWidth={active ? 2.2 : 1.8} aria-hidden />
                      {item.id === 'help' && update && (
                        <span
                          data-testid="update-dot"
                          className="bg-destructive absolute -top-0.5 -right-0.5 size-2 rounded-full"
                        />
                      )}
                    </span>
                    {!collapsed && <span className="relative flex-1 text-left">{label}</span>}
                    {!collapsed && item.id === 'assets' && summary.assetCount > 0 && (
                      <span className="bg-fill text-caption relative rounded-full px-1.5 tabular-nums">
                        {summary.assetCount}
                      </span>
                    )}
                  </button>
                </HintTooltip>
              </li>
            );
          })}
        </ul>
      </nav>

      {isSandboxMode && (
        <div
          title={t('shell.sidebar.sandboxBadge')}
          className="tinted-label [--label-color:var(--color-warning)] text-caption mx-3 mb-2 flex items-center justify-center gap-1.5 rounded-full py-1 font-semibold"
        >
          <FlaskConical className="size-3.5" aria-hidden />
          {!collapsed && t('shell.sidebar.sandboxBadge')}
        </div>
      )}

      <NetWorthCard collapsed={collapsed} netWorth={summary.netWorth} onOpen={() => go('/')} />

      <div className={mergeClasses('flex gap-1 p-3', collapsed ? 'flex-col items-center' : 'justify-between')}>
        <button
          type="button"
          aria-label={t('shell.sidebar.lock')}
          title={t('shell.sidebar.lock')}
          onClick={() => lockStore.getState().lockApp()}
          className={ROUND_BUTTON}
        >
          <Lock className="size-[18px]" aria-hidden />
        </button>
        <ThemeToggle collapsed={collapsed} />
        {!mobileSheet && (
          <button
            type="button"
            data-testid="sidebar-collapse-toggle"
            aria-label={t(collapsed ? 'shell.sidebar.expand' : 'shell.sidebar.collapse')}
            title={t(collapsed ? 'shell.sidebar.expand' : 'shell.sidebar.collapse')}
            onClick={() => shellStore.getState().toggleSidebar()}
            className={ROUND_BUTTON}
          >
            {collapsed ? (
              <PanelLeftOpen className="size-[18px]" aria-hidden />
            ) : (
              <PanelLeftClose className="size-[18px]" aria-hidden />
            )}
          </button>
        )}
      </div>
    </div>
  );
}
