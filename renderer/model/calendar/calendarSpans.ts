// Reading a session's span.
import { instantOfValue } from "../recordFields";

/**
 * Longest span that is cut into days. No phase lasts anywhere near this; a
 * longer span comes from a damaged or hand-edited file and would otherwise
 * be cut into a slice per day on every render.
 */
export const maxSessionSpanDays = 400;
export const maxSessionSpanMs = maxSessionSpanDays * 86_400_000;

/** Epoch milliseconds of a stored time text, NaN when it is not one. */
export function instantOf(value: unknown): number {
  return instantOfValue(value);
}
