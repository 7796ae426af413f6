// The help topics in display order with their navigation icons.
import {
  Bot,
  History,
  Info,
  Keyboard,
  LayoutDashboard,
  Settings,
  Wallet,
  Wrench,
  type LucideIcon,
} from 'lucide-react';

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

// "⌘" on Apple systems, else "Ctrl".
export const modifierKey = (userAgent: string) => (/mac|iphone|ipad|ipod/i.test(userAgent) ? '⌘' : 'Ctrl');
