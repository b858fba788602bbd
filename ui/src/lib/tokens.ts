// Inline icon markers "{ui:name}" in table texts and in the service's step texts.
export type TextPiece = { kind: 'text'; text: string } | { kind: 'icon'; name: string; word: string };

const MARKER = /\{ui:([a-z_]+)\} ?/g;

/** Splits a text at its markers; each marker takes the next run of non-blank characters along. */
export function tokenize(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  const marker = new RegExp(MARKER.source, 'g');
  let last = 0;
  for (let m = marker.exec(text); m; m = marker.exec(text)) {
    if (m.index > last) pieces.push({ kind: 'text', text: text.slice(last, m.index) });
    const after = m.index + m[0].length;
    const word = /^\S*/.exec(text.slice(after))?.[0] ?? '';
    pieces.push({ kind: 'icon', name: m[1], word });
    last = after + word.length;
    marker.lastIndex = last;
  }
  if (last < text.length) pieces.push({ kind: 'text', text: text.slice(last) });
  return pieces;
}

/** The text without markers, for plain-text uses such as saved reports. */
export function stripTokens(text: string): string {
  return text.replace(MARKER, '');
}
