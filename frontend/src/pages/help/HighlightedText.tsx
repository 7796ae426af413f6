// A text with every occurrence of the query marked; pieces are text nodes only, never markup.
import { splitHighlights } from './helpSearch';

export function HighlightedText({ text, query }: { text: string; query: string }) {
  return (
    <>
      {splitHighlights(text, query).map((piece, index) =>
        piece.matched ? (
          <mark key={index} className="text-foreground rounded bg-yellow-300/70 px-0.5">
            {piece.text}
          </mark>
        ) : (
          piece.text
        ),
      )}
    </>
  );
}
