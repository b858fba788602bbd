// Inline icon markers "{ui:name}" in table texts and in the service's step texts.
export type TextPiece = { kind: 'text'; text: string } | { kind: 'icon'; name: string; word: string };

const MARKER = /\{ui:([a-z_]+)\} ?/g;

/** Splits a text at its markers; each marker takes the next run of non-blank characters along. */
export function tokenize(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let last = 0;
  for (const m of text.matchAll(MARKER)) {
    const at = m.index ?? 0;
    if (at > last) pieces.push({ kind: 'text', text: text.slice(last, at) });
    const rest = text.slice(at + m[0].length);
    const word = /^\S*/.exec(rest)?.[0] ?? '';
    pieces.push({ kind: 'icon', name: m[1], word });
    last = at + m[0].length + word.length;
    MARKER.lastIndex = last;
  }
  if (last < text.length) pieces.push({ kind: 'text', text: text.slice(last) });
  return pieces;
}

/** The text without markers, for plain-text uses such as saved reports. */
export function stripTokens(text: string): string {
  return text.replace(MARKER, '');
}
