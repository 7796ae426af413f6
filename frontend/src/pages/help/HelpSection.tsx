// One help topic as a card: its header, then the about card, the shortcut tables or the topic's
// texts and sections, every text with the query marked.
import type { LucideIcon } from 'lucide-react';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';

import { AppIcon } from '../../components/AppIcon';
import { AboutCard } from './AboutCard';
import { HighlightedText } from './HighlightedText';
import { helpContentSections } from './helpSearch';
import { modifierKey } from '../../lib/modifierKey';
import { type HelpTopicId } from './helpSections';
import { ShortcutTables } from './ShortcutTables';

interface HelpSectionProps {
  sectionId: HelpTopicId;
  icon: LucideIcon;
  query: string;
  scrollTo: HelpTopicId | null;
}

function TopicTexts({ sectionId, query }: { sectionId: HelpTopicId; query: string }) {
  const { t } = useTranslation();
  const base = `help.content.${sectionId}`;
  const text = (key: string) => t(`${base}.${key}`, { defaultValue: '' });
  const paragraphs = [text('text1'), text('text2')].filter((paragraph) => paragraph !== '');
  return (
    <div className="space-y-3">
      <h3 className="text-lg font-semibold">
        <HighlightedText text={text('title')} query={query} />
      </h3>
      {paragraphs.map((paragraph) => (
        <p key={paragraph} className="text-foreground-secondary text-sm leading-relaxed">
          <HighlightedText text={paragraph} query={query} />
        </p>
      ))}
      {helpContentSections(t, sectionId).map((section) => (
        <section key={section.title} className="space-y-2 border-t pt-4">
          <h4 className="font-semibold">
            <HighlightedText text={section.title} query={query} />
          </h4>
          {section.content && (
            <p className="text-foreground-secondary text-sm">
              <HighlightedText text={section.content} query={query} />
            </p>
          )}
          <ul className="list-disc space-y-1.5 pl-5 text-sm">
            {(section.items ?? []).map((item) => (
              <li key={item.name}>
                <strong className="font-semibold">
                  <HighlightedText text={item.name} query={query} />
                </strong>
                {': '}
                <span className="text-foreground-secondary">
                  <HighlightedText text={item.desc} query={query} />
                </span>
              </li>
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}

export function HelpSection({ sectionId, icon: Icon, query, scrollTo }: HelpSectionProps) {
  const { t } = useTranslation();
  useEffect(() => {
    if (scrollTo === null) return;
    document.getElementById(`help-section-${scrollTo}`)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
  }, [scrollTo]);

  return (
    <article id={`help-section-${sectionId}`} data-testid="help-section" className="bg-card rounded-2xl border p-6">
      <header className="mb-4 flex items-center gap-3 border-b pb-4">
        {sectionId === 'about' ? (
          <AppIcon decorative className="size-10 rounded-xl" />
        ) : (
          <span className="bg-primary/10 text-primary flex size-10 items-center justify-center rounded-xl">
            <Icon className="size-5" />
          </span>
        )}
        <h2 className="text-xl font-semibold">{t(`help.tabs.${sectionId}`)}</h2>
      </header>
      {sectionId === 'about' && <AboutCard query={query} />}
      {sectionId === 'shortcuts' && <ShortcutTables mod={modifierKey(navigator.userAgent)} query={query} />}
      {sectionId !== 'about' && sectionId !== 'shortcuts' && <TopicTexts sectionId={sectionId} query={query} />}
    </article>
  );
}
