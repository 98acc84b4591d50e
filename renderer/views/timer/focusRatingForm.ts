// What the rating dialog turns its form into: the rating that a key stands
// for, and the changes laid over the rated session.
import type { Session } from "../../model/types";

export const RATINGS = [1, 2, 3, 4, 5] as const;
export const NOTE_MAX_LENGTH = 500;

/** The rating a typed character asks for ("1" to "5"), or null. */
export function ratingForKey(key: string): number | null {
  const rating = RATINGS.find((value) => String(value) === key);
  return rating ?? null;
}

/**
 * The session's new rating and note. A note of blanks leaves no note at all,
 * so a note stored by an earlier rating is removed rather than kept.
 */
export function ratingChanges(rating: number, note: string): Partial<Session> {
  const trimmed = note.trim();
  return { focusRating: rating, focusNote: trimmed === "" ? undefined : trimmed };
}
