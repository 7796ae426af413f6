// Full-text search over the help topics: the texts of each topic, the match rule, the snippet
// around the first hit and the split of a text into matched and unmatched pieces.
import type { TFunction } from 'i18next';

import { SHORTCUT_GROUPS } from './helpSections';

export interface HelpItem {
  name: string;
  desc: string;
}

export interface HelpContentSection {
  title: string;
  content?: string;
  items: HelpItem[];
}

const SNIPPET_CONTEXT = 24;

const normalized = (query: string) => query.trim().toLowerCase();

export function matchesQuery(text: string, query: string): boolean {
  const q = normalized(query);
  return q === '' || text.toLowerCase().includes(q);
}

export function searchSnippet(text: string, query: string): string | null {
  const q = normalized(query);
  if (q === '') return null;
  const at = text.toLowerCase().indexOf(q);
  if (at < 0) return null;
  const start = Math.max(0, at - SNIPPET_CONTEXT);
  const end = Math.min(text.length, at + q.length + SNIPPET_CONTEXT);
  const cut = text.slice(start, end).replace(/\s+/g, ' ').trim();
  return `${start > 0 ? '…' : ''}${cut}${end < text.length ? '…' : ''}`;
}

export interface HighlightPiece {
  matched: boolean;
  text: string;
}

export function splitHighlights(text: string, query: string): HighlightPiece[] {
  const q = normalized(query);
  if (q === '') return [{ matched: false, text }];
  const lower = text.toLowerCase();
  const pieces: HighlightPiece[] = [];
  let from = 0;
  for (let at = lower.indexOf(q); at >= 0; at = lower.indexOf(q, from)) {
    if (at > from) pieces.push({ matched: false, text: text.slice(from, at) });
    pieces.push({ matched: true, text: text.slice(at, at + q.length) });
    from = at + q.length;
  }
  if (from < text.length) pieces.push({ matched: false, text: text.slice(from) });
  return pieces;
}

// The topic's sections as the catalogue holds them; a missing or malformed entry gives none.
export function helpContentSections(t: TFunction, topic: string): HelpContentSection[] {
  const value: unknown = t(`help.content.${topic}.sections`, { returnObjects: true, defaultValue: [] });
  return Array.isArray(value) ? (value as HelpContentSection[]) : [];
}

export function collectSectionTexts(t: TFunction, topic: string): string[] {
  const base = `help.content.${topic}`;
  const read = (key: string, options: Record<string, unknown> = {}) =>
    t(`${base}.${key}`, { defaultValue: '', ...options });
  const texts = [read('title'), read('text1'), read('text2')];
  if (topic === 'shortcuts') {
    const titles = SHORTCUT_GROUPS.map((group) => group.title);
    const descriptions = SHORTCUT_GROUPS.flatMap((group) => group.rows.map(([, key]) => key));
    texts.push(read('text1', { mod: '⌘' }), ...[...titles, ...descriptions].map((key) => t(key, { defaultValue: '' })));
  }
  if (topic === 'about') texts.push(read('description', { version: '' }));
  for (const section of helpContentSections(t, topic)) {
    texts.push(section.title, section.content ?? '');
    for (const item of section.items ?? []) texts.push(item.name, item.desc);
  }
  return texts.filter((text) => typeof text === 'string' && text !== '');
}
