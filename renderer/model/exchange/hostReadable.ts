// What the host's reader refuses in a document the page would send it: a
// string (or a member's name) holding half of a UTF-16 pair, which JSON
// carries as an escape such as "\ud83d" but the host's UTF-8 cannot hold,
// and a nesting deeper than the storage keeps. The page checks an imported
// document before anything is sent, so it can say why in its own words and
// nothing needs putting back.

/** The deepest nesting the storage keeps, the document itself being level 1. */
export const maxStoredDepth = 128;

export const loneSurrogateError =
  'El archivo contiene un texto con un carácter incompleto (medio par UTF-16, como "\\ud83d"), que no se puede guardar.';
export const tooDeepError = `El archivo anida más de ${maxStoredDepth} niveles, más de los que se pueden guardar.`;

// With the u flag a well-formed pair reads as one code point, so only a
// surrogate standing alone matches.
const loneSurrogate = /\p{Cs}/u;

/** Why the host could not read `value`, or null when it can. */
export function hostUnreadableProblem(value: unknown): string | null {
  // An explicit stack: a file nested thousands deep must not exhaust the page's.
  const pending: [unknown, number][] = [[value, 1]];
  while (pending.length > 0) {
    const [current, depth] = pending.pop() as [unknown, number];
    if (typeof current === "string") {
      if (loneSurrogate.test(current)) return loneSurrogateError;
      continue;
    }
    if (typeof current !== "object" || current === null) continue;
    if (depth > maxStoredDepth) return tooDeepError;
    if (Array.isArray(current)) {
      for (const element of current) pending.push([element, depth + 1]);
      continue;
    }
    for (const [key, member] of Object.entries(current)) {
      if (loneSurrogate.test(key)) return loneSurrogateError;
      pending.push([member, depth + 1]);
    }
  }
  return null;
}
