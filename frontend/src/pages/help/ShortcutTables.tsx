// The two shortcut tables of the help page, with the platform's modifier key.
import { useTranslation } from 'react-i18next';

import { HighlightedText } from './HighlightedText';
import { SHORTCUT_GROUPS } from './helpSections';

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
  return (
    <div className="space-y-6">
      <p className="text-foreground-secondary text-sm">
        <HighlightedText text={t('help.content.shortcuts.text1', { mod })} query={query} />
      </p>
      {SHORTCUT_GROUPS.map((group) => (
        <section key={group.title}>
          <h4 className="mb-2 font-semibold">
            <HighlightedText text={t(group.title)} query={query} />
          </h4>
          <table data-testid="help-shortcut-table" className="w-full text-sm">
            <thead>
              <tr className="text-muted-foreground border-b text-left">
                <th className="w-48 py-2 font-medium">{t('help.content.shortcuts.tableHeader.shortcut')}</th>
                <th className="py-2 font-medium">{t('help.content.shortcuts.tableHeader.action')}</th>
              </tr>
            </thead>
            <tbody>
              {group.rows.map(([key, description]) => (
                <tr key={description} className="border-b last:border-0">
                  <td className="py-2">
                    <KeyCaps keys={key === null ? ['Esc'] : [mod, key]} />
                  </td>
                  <td className="py-2">
                    <HighlightedText text={t(description)} query={query} />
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
