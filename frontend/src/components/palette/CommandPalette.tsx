// Search across actions, pages and assets. Opened by the top bar's search and Ctrl/Cmd+K; digits
// 1-6 on an empty query jump to a page.
import { defaultFilter, Command } from 'cmdk';
import { Lock, Moon, Plus, Search, Sun, Wallet } from 'lucide-react';
import { Dialog } from 'radix-ui';
import { type KeyboardEvent, useMemo, useState, useTransition } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import { useAllAssets } from '../../api/assetTreeQueries';
import { assetValue } from '../../api/assetValue';
import type { Asset } from '../../api/types';
import { useDarkLook } from '../../hooks/useDarkLook';
import { useFocusReturn } from '../../hooks/useFocusReturn';
import { digitPath } from '../../hooks/useGlobalShortcuts';
import { formatAmount } from '../../pages/assets/display';
import { appSessionStore } from '../../stores/appSessionStore';
import { currencyStore } from '../../stores/currencyStore';
import { lockStore } from '../../stores/lockStore';
import { privacyStore } from '../../stores/privacyStore';
import { shellStore } from '../../stores/shellStore';
import { navigationItems } from '../shell/navigation';
import { offeredAssets, paletteAssets } from './paletteAssets';

// Items are told apart by a unique value; the matching runs on their search text (`keywords`).
const matchKeywords = (_value: string, search: string, keywords?: string[]) =>
  defaultFilter(keywords?.join(' ') ?? '', search);

const ITEM =
  'text-subhead flex h-10 cursor-pointer items-center gap-3 rounded-lg px-3 data-[selected=true]:bg-fill-secondary';
const GROUP =
  '[&_[cmdk-group-heading]]:text-caption [&_[cmdk-group-heading]]:text-muted-foreground [&_[cmdk-group-heading]]:px-3 [&_[cmdk-group-heading]]:py-1.5';

// Every asset, asked for once the palette first opens and read again after each change.
function useLoadedAssetsWhileOpen(open: boolean) {
  const [asked, setAsked] = useState(open);
  if (open && !asked) setAsked(true);
  const { data } = useAllAssets(asked);
  return useMemo(() => {
    const byCategory: Record<string, Asset[]> = {};
    for (const asset of data ?? []) (byCategory[asset.category_id] ??= []).push(asset);
    return paletteAssets(byCategory);
  }, [data]);
}

export function CommandPalette() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const [, startTransition] = useTransition();
  const open = shellStore((state) => state.paletteOpen);
  const returnFocus = useFocusReturn(open);
  const [query, setQuery] = useState('');
  const dark = useDarkLook();
  const privacyMode = privacyStore((state) => state.privacyMode);
  const symbol = currencyStore((state) => state.getCurrencySymbol());
  const assets = useLoadedAssetsWhileOpen(open);
  const offered = offeredAssets(assets, query);

  const close = () => {
    shellStore.getState().setPaletteOpen(false);
    setQuery('');
  };
  const goTo = (path: string) => {
    close();
    startTransition(() => void navigate(path));
  };

  // Their search texts are English words in every language, so "theme" or "lock" always finds them.
  const actions = [
    {
      value: 'action:add',
      search: 'action add asset',
      label: 'shell.commandPalette.addAction',
      icon: <Plus className="size-4" aria-hidden />,
      run: () => goTo('/assets?new=1'),
    },
    {
      value: 'action:theme',
      search: 'action theme appearance',
      label: 'shell.commandPalette.toggleTheme',
      icon: dark ? <Sun className="size-4" aria-hidden /> : <Moon className="size-4" aria-hidden />,
      run: () => {
        close();
        appSessionStore.getState().setTheme(dark ? 'light' : 'dark');
      },
    },
    {
      value: 'action:lock',
      search: 'action lock',
      label: 'shell.commandPalette.lock',
      icon: <Lock className="size-4" aria-hidden />,
      run: () => {
        close();
        lockStore.getState().lockApp();
      },
    },
  ];

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.ctrlKey || event.metaKey || event.altKey || query.trim() !== '') return;
    const path = digitPath(event.key);
    if (!path) return;
    event.preventDefault();
    goTo(path);
  };

  return (
    <Dialog.Root open={open} onOpenChange={(next) => (next ? shellStore.getState().setPaletteOpen(true) : close())}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[70] bg-black/40 backdrop-blur-sm" />
        <Dialog.Content
          data-testid="command-palette"
          onCloseAutoFocus={returnFocus}
          aria-describedby={undefined}
          className="glass-panel fixed top-[18vh] left-1/2 z-[71] flex max-h-[60vh] w-[min(560px,92vw)] -translate-x-1/2 flex-col overflow-hidden rounded-2xl"
        >
          <Dialog.Title className="sr-only">{t('shell.commandPalette.title')}</Dialog.Title>
          <Command
            filter={matchKeywords}
            onKeyDown={onKeyDown}
            label={t('shell.commandPalette.title')}
            className="flex min-h-0 flex-col"
          >
            <div className="border-separator flex items-center gap-2 border-b px-4">
              <Search className="text-muted-foreground size-4" aria-hidden />
              <Command.Input
                autoFocus
                value={query}
                onValueChange={setQuery}
                placeholder={t('shell.commandPalette.placeholder')}
                className="text-callout h-12 flex-1 bg-transparent outline-none"
              />
              <kbd className="bg-fill-secondary text-caption rounded px-1.5">ESC</kbd>
            </div>
            <Command.List className="min-h-0 overflow-y-auto p-2">
              <Command.Empty className="text-footnote text-muted-foreground p-4 text-center">
                {t('shell.commandPalette.noResults')}
              </Command.Empty>
              <Command.Group heading={t('shell.commandPalette.groupActions')} className={GROUP}>
                {actions.map((action) => (
                  <Command.Item
                    key={action.value}
                    value={action.value}
                    keywords={[action.search]}
                    onSelect={action.run}
                    className={ITEM}
                  >
                    {action.icon}
                    {t(action.label)}
                  </Command.Item>
                ))}
              </Command.Group>
              <Command.Group heading={t('shell.commandPalette.groupPages')} className={GROUP}>
                {navigationItems.map((item) => {
                  const Icon = item.icon;
                  const label = t(item.labelKey);
                  return (
                    <Command.Item
                      key={item.id}
                      value={`page:${item.id}`}
                      keywords={[`page ${label}`]}
                      onSelect={() => goTo(item.path)}
                      className={ITEM}
                    >
                      <Icon className="size-4" aria-hidden />
                      <span className="flex-1">{label}</span>
                      <kbd className="text-caption text-muted-foreground in-data-[selected=true]:text-foreground">
                        ↵
                      </kbd>
                    </Command.Item>
                  );
                })}
              </Command.Group>
              {assets.length > 0 && (
                <Command.Group heading={t('shell.commandPalette.groupAssets')} className={GROUP}>
                  {offered.items.map((asset) => (
                    <Command.Item
                      key={asset.id}
                      value={`asset:${asset.id}`}
                      keywords={[`asset ${asset.name}`]}
                      onSelect={() => goTo(`/assets/${asset.id}`)}
                      className={ITEM}
                      data-testid="palette-asset"
                    >
                      <Wallet className="size-4 shrink-0" aria-hidden />
                      <span className="min-w-0 flex-1 truncate">{asset.name}</span>
                      <span className="text-footnote text-muted-foreground in-data-[selected=true]:text-foreground font-mono tabular-nums">
                        {formatAmount(assetValue(asset), symbol, privacyMode, i18n.language)}
                      </span>
                    </Command.Item>
                  ))}
                  {offered.hintCount !== null && (
                    <p data-testid="palette-asset-hint" className="text-caption text-muted-foreground px-3 py-2">
                      {t('shell.commandPalette.assetHint', { count: offered.hintCount })}
                    </p>
                  )}
                </Command.Group>
              )}
            </Command.List>
          </Command>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
