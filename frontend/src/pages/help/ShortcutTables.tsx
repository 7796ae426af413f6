// The two shortcut tables of the help page, with the platform's modifier key.
import { useTranslation } from 'react-i18next';

import { HighlightedText } from './HighlightedText';

const BASE = 'help.content.shortcuts';

const NAVIGATION = [
  ['1', 'nav.dashboard'],
  ['2', 'nav.assets'],
  ['3', 'nav.snapshots'],
  ['4', 'nav.tools'],
  ['5', 'nav.settings'],
  ['6', 'nav.help'],
] as const;

const ACTIONS = [
  ['K', 'actions.commandPalette'],
  ['F', 'actions.filter'],
  ['L', 'actions.lock'],
  ['/', 'actions.help'],
  ['\\', 'actions.toggleSidebar'],
  [null, 'actions.closeModal'],
] as const;

function KeyCaps({ keys }: { keys: string[] }) {
  return (
    <span className="inline-flex items-center gap-1">
      {keys.map((key, index) => (
        <span key={index} className="inline-flex items-center gap-1">
          {index > 0 && <span className="text-muted-foreground text-xs">+</span>}
          <kbd className="bg-muted rounded-md border px-1.5 py-0.5 font-mono text-xs">{key}</kbd>
        </span>
      ))}
    </span>
  );
}

interface ShortcutTablesProps {
  mod: string;
  query: string;
}

export function ShortcutTables({ mod, query }: ShortcutTablesProps) {
  const { t } = useTranslation();
  const groups = [
    { title: t(`${BASE}.navTitle`), rows: NAVIGATION },
    { title: t(`${BASE}.actionsTitle`), rows: ACTIONS },
  ];
  return (
    <div className="space-y-6">
      <p className="text-foreground-secondary text-sm">
        <HighlightedText text={t(`${BASE}.text1`, { mod })} query={query} />
      </p>
      {groups.map((group) => (
        <section key={group.title}>
          <h4 className="mb-2 font-semibold">
            <HighlightedText text={group.title} query={query} />
          </h4>
          <table data-testid="help-shortcut-table" className="w-full text-sm">
            <thead>
              <tr className="text-muted-foreground border-b text-left">
                <th className="w-48 py-2 font-medium">{t(`${BASE}.tableHeader.shortcut`)}</th>
                <th className="py-2 font-medium">{t(`${BASE}.tableHeader.action`)}</th>
              </tr>
            </thead>
            <tbody>
              {group.rows.map(([key, description]) => (
                <tr key={description} className="border-b last:border-0">
                  <td className="py-2">
                    <KeyCaps keys={key === null ? ['Esc'] : [mod, key]} />
                  </td>
                  <td className="py-2">
                    <HighlightedText text={t(`${BASE}.${description}`)} query={query} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      ))}
    </div>
  );
}
