// The help topics in display order with their navigation icons.
import { Bot, History, Info, Keyboard, LayoutDashboard, Settings, Wallet, Wrench, type LucideIcon } from 'lucide-react';

export type HelpTopicId = 'dashboard' | 'assets' | 'snapshots' | 'tools' | 'mcp' | 'settings' | 'shortcuts' | 'about';

export interface HelpTopic {
  id: HelpTopicId;
  icon: LucideIcon;
}

export const helpSections: readonly HelpTopic[] = [
  { id: 'dashboard', icon: LayoutDashboard },
  { id: 'assets', icon: Wallet },
  { id: 'snapshots', icon: History },
  { id: 'tools', icon: Wrench },
  { id: 'mcp', icon: Bot },
  { id: 'settings', icon: Settings },
  { id: 'shortcuts', icon: Keyboard },
  { id: 'about', icon: Info },
];

// The shortcut tables: each row the key pressed with the modifier (none: Esc alone) and the key of
// its description. The shortcuts themselves are the shell's.
export const SHORTCUT_GROUPS = [
  {
    title: 'help.content.shortcuts.navTitle',
    rows: [
      ['1', 'help.content.shortcuts.nav.dashboard'],
      ['2', 'help.content.shortcuts.nav.assets'],
      ['3', 'help.content.shortcuts.nav.snapshots'],
      ['4', 'help.content.shortcuts.nav.tools'],
      ['5', 'help.content.shortcuts.nav.settings'],
      ['6', 'help.content.shortcuts.nav.help'],
    ],
  },
  {
    title: 'help.content.shortcuts.actionsTitle',
    rows: [
      ['K', 'help.content.shortcuts.actions.commandPalette'],
      ['F', 'help.content.shortcuts.actions.filter'],
      ['L', 'help.content.shortcuts.actions.lock'],
      ['/', 'help.content.shortcuts.actions.help'],
      ['\\', 'help.content.shortcuts.actions.toggleSidebar'],
      [null, 'help.content.shortcuts.actions.closeModal'],
    ],
  },
] as const;
